// Messages revovu-sim pushes as "+CMT:" in PDU form reach the new-message callback, decoded,
// beside text-form ones and transactions; a model that leaves the service-centre field out
// gets its PDUs read without it.
#include "../../unit/device/pushed_inbox.h"
#include "sim_device.h"

namespace revovu::test {
namespace {

const std::string kDeliver =
    "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";

class PushedPduOnSim : public SimDeviceTest {
  protected:
    // The reader thread ends before the inbox it delivers to.
    ~PushedPduOnSim() override { device_.Disconnect(); }

    Inbox inbox_;
};

void ExpectDeliver(const StoredMessage& m, const CGsmDevice& device,
                   const std::string& serviceCentre) {
    ExpectFromUsualSender(m, device);
    EXPECT_EQ(m.text, "Hello from sim");
    EXPECT_EQ(m.eightBit, 0);
    EXPECT_EQ(m.serviceCentre, serviceCentre);
}

TEST_F(PushedPduOnSim, DeliveredBesideTextFormAndTransactions) {
    Start();
    device_.SetNewMessageCallback(inbox_.Callback());
    ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
    ASSERT_TRUE(sim_->PushCmtPdu(kDeliver));
    EXPECT_EQ(device_.GetSignalQuality(), 21);  // a transaction meanwhile
    ASSERT_TRUE(sim_->PushCmt("+4930123", "in text form"));
    ASSERT_TRUE(sim_->PushCmtPdu(kDeliver));
    ASSERT_TRUE(inbox_.WaitFor(3));
    auto messages = inbox_.Messages();
    ASSERT_EQ(messages.size(), 3u);
    ExpectDeliver(messages[0], device_, "+491710760000");
    EXPECT_EQ(messages[1].text, "in text form");
    ExpectDeliver(messages[2], device_, "+491710760000");
}

TEST_F(PushedPduOnSim, ModelWithoutCentreField) {
    Start({"--no-smsc-in-pdu"});
    device_.pduNoSmscList = "RS-100|";
    ASSERT_EQ(device_.ApplyModelQuirks(), 1);
    ASSERT_EQ(device_.SmscInPdu(), 0);
    device_.SetNewMessageCallback(inbox_.Callback());
    ASSERT_TRUE(sim_->PushCmtPdu(kDeliver));
    ASSERT_TRUE(inbox_.WaitFor(1));
    auto messages = inbox_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    ExpectDeliver(messages[0], device_, "");
}

}  // namespace
}  // namespace revovu::test
