// revovu-sim against a real AT client no one here wrote: gammu identifies the device, sends
// through it and lists its inbox; the PDU it sent is read back by python3-gammu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "run_program.h"
#include "sim_process.h"

namespace revovu::test {
namespace {

constexpr const char* kGammu = "/usr/bin/gammu";
// Debian's interpreter: the one on PATH may lack python3-gammu.
constexpr const char* kPython = "/usr/bin/python3";

// A DELIVER from +491701112223 through the centre +491710760000, 2024-05-01 12:30:00 +02:00,
// "Hello from sim" in the default alphabet.
constexpr const char* kDeliverPdu =
    "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";

class GammuClient : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(kGammu, X_OK) != 0 || access(kPython, X_OK) != 0) {
            GTEST_SKIP() << "gammu or /usr/bin/python3 is not installed";
        }
        sim_ = std::make_unique<SimProcess>(
            std::vector<std::string>{"--manufacturer", "Acme", "--model", "GX-7", "--revision",
                                     "3.14", "--imei", "356938035643809"},
            std::vector<nlohmann::json>{{{"pdu", kDeliverPdu}}});
        config_ = sim_->directory() + "/gammurc";
        std::ofstream(config_) << "[gammu]\ndevice = " << sim_->port() << "\nconnection = at\n";
    }

    ProgramResult Gammu(std::vector<std::string> args) {
        args.insert(args.begin(), {kGammu, "-c", config_});
        return RunProgram(args, std::chrono::seconds(60));
    }

    std::unique_ptr<SimProcess> sim_;
    std::string config_;
};

TEST_F(GammuClient, IdentifiesTheDevice) {
    auto run = Gammu({"identify"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Acme"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("GX-7"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("3.14"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("356938035643809"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("001010123456789"), std::string::npos) << run.output;
}

TEST_F(GammuClient, SendsHiToPlus123) {
    auto run = Gammu({"sendsms", "TEXT", "+123", "-text", "Hi"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto submits = sim_->Submits();
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0]["mode"], "pdu");
    EXPECT_EQ(submits[0]["accepted"], true);
    // Decode the PDU exactly as gammu wrote it, with an oracle that is not ours.
    auto decoded = RunProgram(
        {kPython, "-c",
         "import gammu, sys, json\n"
         "d = gammu.DecodePDU(bytes.fromhex(sys.argv[1]), SMSC=True)\n"
         "print(json.dumps({'number': d['Number'], 'text': d['Text'], 'type': d['Type']}))\n",
         submits[0]["pdu"].get<std::string>()});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
    auto fields = nlohmann::json::parse(decoded.output);
    EXPECT_EQ(fields["number"], "+123");
    EXPECT_EQ(fields["text"], "Hi");
    EXPECT_EQ(fields["type"], "Submit");
}

TEST_F(GammuClient, ListsThePreloadedInboxMessage) {
    auto run = Gammu({"getallsms"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\"+491701112223\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Hello from sim"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 SMS parts in 1 SMS sequences"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace revovu::test
