// The port's values in the registry: defaults, the "Init" conversion, what SaveSettings
// writes, the "Ports" list and the names refused, the model lists.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/port.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "temp_registry.h"

namespace revovu {
namespace {

// Drives CPort against a temporary registry and compares both sides: what the getters return after
// LoadSettings, and what SaveSettings, RegisterPortName and StorePortNames leave in the keys. Each
// port has a subkey named after it under the component key, while the "Ports" value of the
// component key lists the names, each closed by "|". A test usually prepares keys directly, calls
// CPort, then reads the registry back past it. Whether the component key already exists matters,
// because the list functions return 0 without it while loading a named port makes what it needs.
const std::string kComponent = kComponentKey;

// Creates the key when it is missing, so calling this is also how a test meets the precondition of
// RegisterPortName and StorePortNames.
std::optional<reg::Key> ComponentKey() {
    return reg::Key::Create(reg::Root::LocalMachine, kComponent);
}

// Only opens, never creates, so an empty result proves that the port has no key.
std::optional<reg::Key> PortKey(const std::string& name) {
    return reg::Key::Open(reg::Root::LocalMachine, kComponent + "\\" + name);
}

// Gives "" for a missing key as well as for an empty list. It reads through the list buffer, so
// tests with a list too long for that compare ReadValue instead.
std::string PortsValue() {
    std::string ports;
    if (auto key = reg::Key::Open(reg::Root::LocalMachine, kComponent)) {
        key->ReadString("Ports", ports, reg::kListBuffer);
    }
    return ports;
}

class PortRegistry : public ::testing::Test {
  protected:
    test::TempRegistry registry_;
};

TEST_F(PortRegistry, MissingValuesLeaveTheDefaults) {
    CPort port("COM3");
    ASSERT_EQ(port.LoadSettings(false), 1);
    EXPECT_TRUE(PortKey("COM3")) << "the key is made on loading";
    EXPECT_EQ(port.GetPortName(), "COM3");
    EXPECT_EQ(port.GetState(), kPortReady);
    EXPECT_EQ(port.GetBaudRate(), 9600);
    EXPECT_EQ(port.GetDataBits(), 8);
    EXPECT_EQ(port.GetParity(), 0);
    EXPECT_EQ(port.GetStopBits(), 0);
    EXPECT_TRUE(port.GetSavePin());
    EXPECT_FALSE(port.GetQueryPin());
    EXPECT_EQ(port.GetPin(), "");
    EXPECT_EQ(port.GetInitText(), "");
    EXPECT_EQ(port.GetModem(), "");
    EXPECT_EQ(port.GetDefaultSMSC(), "");
    EXPECT_EQ(port.GetOwnNumber(), "");
    EXPECT_EQ(port.GetComLogFile(), "");
    // Loading makes the port's key but does not add the name to "Ports"; only saving or
    // registering does that.
    EXPECT_EQ(PortsValue(), "") << "loading registers nothing";
}

TEST_F(PortRegistry, LoadsEveryValue) {
    // Each value below differs from the default checked in the test above, so one that was not
    // loaded shows up.
    auto key = reg::Key::Create(reg::Root::LocalMachine, kComponent + "\\COM2");
    key->WriteString("Default SMSC", "+491710760000");
    key->WriteString("Own Number", "+4917011111");
    key->WriteString("Init", "AT&F|ATE0|AT+CNMI=2,2");
    key->WriteString("Modem", "Generic GSM");
    key->WriteString("COM Log-File", "/tmp/com2.log");
    key->WriteNumber("Save PIN", 0);
    key->WriteNumber("Query PIN", 1);
    key->WriteNumber("Baud Rate", 115200);
    key->WriteNumber("Data Bits", 7);
    key->WriteNumber("Parity", 2);
    key->WriteNumber("Stop Bits", 2);

    CPort port("COM2");
    ASSERT_EQ(port.LoadSettings(false), 1);
    EXPECT_EQ(port.GetDefaultSMSC(), "+491710760000");
    EXPECT_EQ(port.GetOwnNumber(), "+4917011111");
    // Each "|" in the stored text becomes CR LF on loading, so three commands give three lines.
    EXPECT_EQ(port.GetInitText(), "AT&F\r\nATE0\r\nAT+CNMI=2,2");
    EXPECT_EQ(port.GetModem(), "Generic GSM");
    EXPECT_EQ(port.GetComLogFile(), "/tmp/com2.log");
    EXPECT_FALSE(port.GetSavePin());
    EXPECT_TRUE(port.GetQueryPin());
    EXPECT_EQ(port.GetBaudRate(), 115200);
    EXPECT_EQ(port.GetDataBits(), 7);
    EXPECT_EQ(port.GetParity(), 2);
    EXPECT_EQ(port.GetStopBits(), 2);
}

// A hand-edited or copied key may say another line in "Port": the key is the port.
TEST_F(PortRegistry, TheKeyNameIsThePortNameWhateverPortSays) {
    auto key = reg::Key::Create(reg::Root::LocalMachine, kComponent + "\\COM2");
    key->WriteString("Port", "/dev/ttyUSB1");
    key->WriteNumber("Baud Rate", 115200);
    CPort port("COM2");
    ASSERT_EQ(port.LoadSettings(false), 1);
    EXPECT_EQ(port.GetPortName(), "COM2");
    EXPECT_EQ(port.GetBaudRate(), 115200);
    // Saving goes by the name given to the constructor: it puts "COM2" back into "Port" and
    // registers that name, not the one found in the value.
    ASSERT_EQ(port.SaveSettings(), 1);
    EXPECT_FALSE(PortKey("/dev/ttyUSB1")) << "no second key";
    EXPECT_EQ(PortsValue(), "COM2|") << "no second port";
    EXPECT_EQ(key->ReadValue("Port"), reg::StringValue("Port", "COM2"));
}

TEST_F(PortRegistry, AnEmptyLogFileValueKeepsTheName) {
    reg::Key::Create(reg::Root::LocalMachine, kComponent + "\\COM1")
        ->WriteString("COM Log-File", "");
    CPort port("COM1");
    // Set before the load, so that the load has a name it could wrongly overwrite with the empty
    // value.
    port.SetComLogFile("/tmp/kept.log");
    ASSERT_EQ(port.LoadSettings(false), 1);
    EXPECT_EQ(port.GetComLogFile(), "/tmp/kept.log");
}

TEST_F(PortRegistry, SaveWritesEveryValueWithItsTypeAndRegistersThePort) {
    CPort port("COM4");
    // Saving keeps CR LF as it is and does not turn it back into "|". Loading accepts both forms,
    // so the text stays the same over any round trip.
    port.SetInitText("AT&F\r\nATE0");
    port.SetModem("Generic GSM");
    port.SetOwnNumber("+4917022222");
    port.StoreDefaultSMSC("+491710760000");
    port.SetQueryPin(true);
    ASSERT_EQ(port.SaveSettings(), 1);

    auto key = PortKey("COM4");
    ASSERT_TRUE(key);
    struct Expected {
        const char* name;
        reg::Value value;
    };
    // Whole values are compared, type included, so a number saved as a string would fail. "PIN" is
    // written even though no PIN was set, as an empty string.
    const Expected expected[] = {
        {"Port", reg::StringValue("Port", "COM4")},
        {"Default SMSC", reg::StringValue("Default SMSC", "+491710760000")},
        {"Own Number", reg::StringValue("Own Number", "+4917022222")},
        {"Init", reg::StringValue("Init", "AT&F\r\nATE0")},
        {"Modem", reg::StringValue("Modem", "Generic GSM")},
        {"Save PIN", reg::DwordValue("Save PIN", 1)},
        {"PIN", reg::StringValue("PIN", "")},
        {"Query PIN", reg::DwordValue("Query PIN", 1)},
        {"PIN Refused", reg::DwordValue("PIN Refused", 0)},
        {"Baud Rate", reg::DwordValue("Baud Rate", 9600)},
        {"Data Bits", reg::DwordValue("Data Bits", 8)},
        {"Parity", reg::DwordValue("Parity", 0)},
        {"Stop Bits", reg::DwordValue("Stop Bits", 0)},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(key->ReadValue(e.name), e.value) << e.name;
    }
    EXPECT_FALSE(key->ReadValue("COM Log-File")) << "the log file is not written";
    EXPECT_EQ(PortsValue(), "COM4|");

    CPort again("COM4");
    ASSERT_EQ(again.LoadSettings(false), 1);
    EXPECT_EQ(again.GetInitText(), "AT&F\r\nATE0") << "CR LF survive the round trip";
    EXPECT_TRUE(again.GetQueryPin());
}

TEST_F(PortRegistry, RegisterPortNameMatchesWholeNames) {
    struct Case {
        const char* before;  // nullptr: no "Ports" value
        const char* name;
        const char* after;
    };
    // A plain substring search would find "COM1" in "COM11|" and "XCOM1|" and wrongly skip adding
    // it. A name already listed leaves the list unchanged, wherever it stands.
    const Case cases[] = {
        {"COM1|COM2|", "COM1", "COM1|COM2|"}, {"COM1|COM2|", "COM2", "COM1|COM2|"},
        {"COM11|", "COM1", "COM11|COM1|"},    {"XCOM1|", "COM1", "XCOM1|COM1|"},
        {nullptr, "COM1", "COM1|"},           {"", "/dev/ttyUSB0", "/dev/ttyUSB0|"},
        {"COM2", "COM1", "COM2|COM1|"},  // a hand-edited list without its last "|"
    };
    for (const Case& c : cases) {
        auto key = ComponentKey();
        // Removes what the previous case left, so that the nullptr case really has no value rather
        // than an empty one.
        key->DeleteValue("Ports");
        if (c.before != nullptr) {
            key->WriteString("Ports", c.before);
        }
        EXPECT_EQ(CPort::RegisterPortName(c.name), 1) << c.name;
        EXPECT_EQ(PortsValue(), c.after) << (c.before ? c.before : "(none)") << " + " << c.name;
    }
}

// Registering does not create the component key: it returns 0 and the key is still missing
// afterwards.
TEST_F(PortRegistry, RegisterPortNameNeedsTheComponentKey) {
    EXPECT_EQ(CPort::RegisterPortName("COM1"), 0);
    EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine, kComponent));
}

TEST_F(PortRegistry, APortsListThatCannotGrowIsLeftAlone) {
    auto key = ComponentKey();
    // One more name would pass the 10240 bytes a reader takes.
    std::string full(reg::kListBuffer - 4, 'x');
    // The list is now 10236 + 1 = 10237 bytes long; "COM1|" adds 5 and would make 10242, past the
    // limit of 10240.
    full += '|';
    key->WriteString("Ports", full);
    EXPECT_EQ(CPort::RegisterPortName("COM1"), 0);
    EXPECT_EQ(PortsValue(), full);
    // One that is already too long to be read would be lost by a rewrite.
    std::string unreadable(reg::kListBuffer + 10, 'y');
    key->WriteString("Ports", unreadable);
    EXPECT_EQ(CPort::RegisterPortName("COM1"), 0);
    // ReadValue is used here because this list is too long for the buffer PortsValue reads with.
    EXPECT_EQ(key->ReadValue("Ports"), reg::StringValue("Ports", unreadable));
}

TEST_F(PortRegistry, ConfiguredNamesTakeTheWholeListBufferAndSkipEmptyNames) {
    // Names of 99 characters and their "|": 102 of them fill 10200 bytes.
    std::vector<std::string> many;
    std::string manyList;
    for (int n = 0; n < 102; ++n) {
        // 98 letters and one digit make 99 characters. Letter and digit repeat together only after
        // 130 names, so all 102 are different.
        many.push_back(std::string(98, static_cast<char>('a' + n % 26)) + std::to_string(n % 10));
        manyList += many.back() + "|";
    }
    struct Case {
        const char* what;
        std::optional<std::string> ports;
        std::vector<std::string> names;
    };
    // A last name without its "|" is dropped here, whereas RegisterPortName closes such a name
    // before adding another. The last case has 10200 + 101 = 10301 bytes, and a list that does not
    // fit gives no names at all rather than the ones that would.
    const Case cases[] = {
        {"no value", std::nullopt, {}},
        {"tail", "COM1|COM2", {"COM1"}},
        {"empty names", "|COM1||COM2|", {"COM1", "COM2"}},
        {"longer than a string buffer", manyList, many},
        {"too long for the list buffer", manyList + std::string(100, 'x') + "|", {}},
    };
    for (const Case& c : cases) {
        auto key = ComponentKey();
        key->DeleteValue("Ports");
        if (c.ports) {
            key->WriteString("Ports", *c.ports);
        }
        EXPECT_EQ(CPort::ConfiguredPortNames(), c.names) << c.what;
    }
}

TEST_F(PortRegistry, StoringThePortNamesNeverReplacesAListNoReaderCouldTake) {
    EXPECT_EQ(CPort::StorePortNames({"COM1"}), 0) << "no component key";
    auto key = ComponentKey();
    ASSERT_EQ(CPort::StorePortNames({"COM1", "/dev/ttyUSB0"}), 1);
    EXPECT_EQ(PortsValue(), "COM1|/dev/ttyUSB0|");
    // An empty vector is a valid list and clears the value; it is not treated as a failure.
    ASSERT_EQ(CPort::StorePortNames({}), 1);
    EXPECT_EQ(PortsValue(), "");

    // Eleven names of 1000 characters, each with its "|", make 11011 bytes, more than the list
    // buffer holds.
    const std::vector<std::string> tooMany(11, std::string(1000, 'p'));
    key->WriteString("Ports", "COM1|");
    EXPECT_EQ(CPort::StorePortNames(tooMany), 0);
    EXPECT_EQ(PortsValue(), "COM1|") << "a list the next start could not read is not written";

    const std::string unreadable(reg::kListBuffer + 10, 'y');
    key->WriteString("Ports", unreadable);
    // Even an empty list, which would fit, is refused while the present value cannot be read, so
    // the names in it are not lost.
    EXPECT_EQ(CPort::StorePortNames({}), 0);
    EXPECT_EQ(key->ReadValue("Ports"), reg::StringValue("Ports", unreadable));
}

TEST_F(PortRegistry, NamesThatAreNoKeyOrListItemAreRefused) {
    // The component key has to exist here, or RegisterPortName would return 0 for that reason and
    // the names would prove nothing.
    ComponentKey();
    // A backslash would lead into a subkey and "|" would split the name in two in the list. The
    // explicit length 6 keeps the NUL and the "x" after it inside the string; without it the name
    // would be plain "COM1".
    for (std::string name : {std::string(), std::string("COM1\\Timing"), std::string("COM|1"),
                             std::string("COM1\0x", 6)}) {
        CPort port(name);
        EXPECT_EQ(port.LoadSettings(false), 0) << name;
        EXPECT_EQ(port.SaveSettings(), 0) << name;
        EXPECT_EQ(CPort::RegisterPortName(name), 0) << name;
    }
    auto component = reg::Key::Open(reg::Root::LocalMachine, kComponent);
    EXPECT_TRUE(component->SubkeyNames().empty()) << "no key was touched";
    EXPECT_EQ(PortsValue(), "");
}

// With no name the load stops before it touches the registry, so not even the component key is
// created.
TEST_F(PortRegistry, LoadingWithoutANameTouchesNoKey) {
    CPort port;
    EXPECT_EQ(port.LoadSettings(true), 0);
    EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine, kComponent));
}

TEST_F(PortRegistry, ModelListsComeFromModemConfigs) {
    EXPECT_EQ(CPort::GetModelList(kModelsPduNoSmsc), "") << "missing values";
    EXPECT_TRUE(reg::Key::Open(reg::Root::LocalMachine, kComponent + "\\Modem Configs"))
        << "the key is made on reading";
    auto key = reg::Key::Create(reg::Root::LocalMachine, kComponent + "\\Modem Configs");
    key->WriteString("Models PDU No SMSC", "RS-100|X2|");
    key->WriteString("Models CPIN No Quote", "Old Phone|");
    EXPECT_EQ(CPort::GetModelList(kModelsPduNoSmsc), "RS-100|X2|");
    EXPECT_EQ(CPort::GetModelList(kModelsCpinNoQuote), "Old Phone|");
    // A number that stands for neither list gives an empty string, even though both lists have
    // values by now.
    EXPECT_EQ(CPort::GetModelList(3), "");
    // Name lists are read through the larger buffer.
    std::string longList(5000, 'm');
    // The list is 5001 bytes long and must come back whole, its closing "|" included.
    key->WriteString("Models PDU No SMSC", longList + "|");
    EXPECT_EQ(CPort::GetModelList(kModelsPduNoSmsc), longList + "|");
}

}  // namespace
}  // namespace revovu
