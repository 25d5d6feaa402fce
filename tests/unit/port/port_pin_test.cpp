// The stored PIN: scrambled, then protected under the machine key; never in clear in the
// registry, and a value that does not unprotect taken as the scrambled form.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "device/pin_scramble.h"
#include "device/port.h"
#include "platform/data_protection.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "temp_registry.h"

namespace revovu {
namespace {

// Follows a PIN from SetPin into the "PIN" value of the COM1 key and back through LoadSettings.
// StoredPin and WriteStoredPin reach the registry value directly, past CPort, while LoadedPin
// reads it with a fresh port, so a PIN still held in memory by the port under test cannot pass for
// a stored one.
const std::string kPortKey = std::string(kComponentKey) + "\\COM1";

// Open's result is used unchecked, so the COM1 key must exist by now, made by SetPin or
// WriteStoredPin.
std::string StoredPin() {
    std::string value;
    reg::Key::Open(reg::Root::LocalMachine, kPortKey)->ReadString("PIN", value);
    return value;
}

void WriteStoredPin(const std::string& value) {
    reg::Key::Create(reg::Root::LocalMachine, kPortKey)->WriteString("PIN", value);
}

// Uses EXPECT_EQ because gtest's ASSERT macros need a function that returns void; after a failed
// load the PIN is still returned.
std::string LoadedPin() {
    CPort port("COM1");
    EXPECT_EQ(port.LoadSettings(false), 1);
    return port.GetPin();
}

TEST(PinScramble, RoundTripsAndHidesThePin) {
    // "\xff\xfa\x01" has bytes at both ends of the range, where a shift has to wrap; 300 digits
    // take the place number past 255.
    for (std::string pin : {std::string("0000"), std::string("1234"), std::string("12345678"),
                            std::string("\xff\xfa\x01", 3), std::string(300, '9')}) {
        std::string scrambled = ScramblePin(pin);
        EXPECT_EQ(scrambled.size(), pin.size());
        EXPECT_NE(scrambled, pin);
        EXPECT_EQ(scrambled.find(pin.substr(0, 2)), std::string::npos) << pin;
        EXPECT_EQ(UnscramblePin(scrambled), pin);
    }
    EXPECT_EQ(ScramblePin(""), "");
    // Reversed first: the last digit leads; a digit's shift grows with its place.
    EXPECT_EQ(ScramblePin("1234")[0] - '4', ScramblePin("1235")[0] - '5');
    EXPECT_NE(ScramblePin("1111")[0], ScramblePin("1111")[1]);
}

class StoredPinTest : public ::testing::Test {
  protected:
    test::TempRegistry registry_;
};

TEST_F(StoredPinTest, IsNeitherInClearNorScrambledOnlyAndSurvivesARoundTrip) {
    CPort port("COM1");
    ASSERT_EQ(port.SetPin(true, "4711"), 1);
    std::string value = StoredPin();
    EXPECT_EQ(value.find("4711"), std::string::npos);
    EXPECT_EQ(value.find(ScramblePin("4711")), std::string::npos);
    // Fixes the order of the layers: unprotecting gives the scrambled PIN, not the PIN itself.
    EXPECT_EQ(UnprotectData(value), ScramblePin("4711"));
    EXPECT_EQ(LoadedPin(), "4711");
    // Every save protects afresh.
    ASSERT_EQ(port.SaveSettings(), 1);
    EXPECT_NE(StoredPin(), value);
    EXPECT_EQ(LoadedPin(), "4711");
}

TEST_F(StoredPinTest, AValueThatDoesNotUnprotectIsTakenAsScrambled) {
    WriteStoredPin(ScramblePin("2468"));  // written before values were protected
    EXPECT_EQ(LoadedPin(), "2468");

    std::string tampered = ProtectData(ScramblePin("1357"));
    // The last character is sure to change: '0' becomes '1', anything else becomes '0'.
    tampered[tampered.size() - 1] = tampered.back() == '0' ? '1' : '0';
    ASSERT_FALSE(UnprotectData(tampered));
    WriteStoredPin(tampered);
    // The load still succeeds and unscrambles the protected text itself, so the result is a wrong
    // PIN and not an error.
    EXPECT_EQ(LoadedPin(), UnscramblePin(tampered));
    EXPECT_NE(LoadedPin(), "1357");
}

TEST_F(StoredPinTest, SavePinClearedWritesAnEmptyValue) {
    CPort port("COM1");
    ASSERT_EQ(port.SetPin(true, "4711"), 1);
    ASSERT_NE(StoredPin(), "");
    // Save PIN off empties the stored value but leaves the PIN in this port, so only a fresh port
    // sees it gone.
    ASSERT_EQ(port.SetPin(false, "4711"), 1);
    auto key = reg::Key::Open(reg::Root::LocalMachine, kPortKey);
    EXPECT_EQ(key->ReadValue("PIN"), reg::StringValue("PIN", ""));
    EXPECT_EQ(key->ReadValue("Save PIN"), reg::DwordValue("Save PIN", 0));
    EXPECT_EQ(port.GetPin(), "4711") << "kept in memory";
    EXPECT_EQ(LoadedPin(), "");
}

TEST_F(StoredPinTest, APinThatCannotBeProtectedIsNotWritten) {
    CPort port("COM1");
    ASSERT_EQ(port.SetPin(true, "4711"), 1);
    std::string before = StoredPin();
    // A machine key others can read is refused, so nothing can be protected.
    ASSERT_EQ(chmod(MachineKeyPath().c_str(), 0644), 0);
    EXPECT_EQ(port.SetPin(true, "9999"), 0);
    EXPECT_EQ(StoredPin(), before);
    // The load needs the machine key again to unprotect the old value.
    ASSERT_EQ(chmod(MachineKeyPath().c_str(), 0600), 0);
    EXPECT_EQ(LoadedPin(), "4711");
}

}  // namespace
}  // namespace revovu
