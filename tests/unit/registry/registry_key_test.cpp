// Keys and values of the registry store: the rules the component's settings code relies on.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "registry_fixture.h"

namespace revovu::reg {
namespace {

// These tests pin down how Key stores, finds, updates and deletes values, with a new database for
// each test, so no test sees another's keys. MakeKey supplies a key under LocalMachine; a test
// writes through it and then checks the result through the same handle, a second one, or the raw
// stored type and bytes. Two parameterised suites run tables of cases: string lengths against read
// buffers, and raw types against the number reader. Failed reads are checked twice, for the false
// result and for a caller's variable that keeps its earlier value.
constexpr const char* kComponentKey =
    "Software\\Ostrevan Software Engineering\\Parvela Velto Component";

class RegistryKey : public test::RegistryTest {
  protected:
    // Create opens a key that already exists and keeps its values, so tests also call this to get
    // a second handle. A failure is reported with EXPECT because gtest's ASSERT macros return
    // without a value and cannot stand in a function that returns one.
    Key MakeKey(const std::string& path = kComponentKey) {
        auto key = Key::Create(Root::LocalMachine, path);
        EXPECT_TRUE(key) << StoreProblem();
        return key.value_or(*Key::Create(Root::LocalMachine, path));
    }
};

TEST_F(RegistryKey, StringIsStoredWithItsTerminatingZero) {
    Key key = MakeKey();
    ASSERT_TRUE(key.WriteString("Ports", "COM1|COM2|"));
    auto stored = key.ReadValue("Ports");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, kTypeString);
    // Ten characters and the zero make 11 bytes. The length is given because a plain C string
    // conversion would stop before the zero; ReadString strips it again below.
    EXPECT_EQ(stored->data, std::string("COM1|COM2|\0", 11));
    std::string text;
    ASSERT_TRUE(key.ReadString("Ports", text));
    EXPECT_EQ(text, "COM1|COM2|");
}

TEST_F(RegistryKey, EmptyStringReadsBackEmpty) {
    Key key = MakeKey();
    ASSERT_TRUE(key.WriteString("Ports", ""));
    // Preset so that a read which succeeds without touching the field would not pass for an empty
    // string.
    std::string text = "unchanged";
    ASSERT_TRUE(key.ReadString("Ports", text));
    EXPECT_EQ(text, "");
}

// length counts the characters without the terminating zero, buffer is the limit given to
// ReadString, and read says whether the value must fit.
struct BufferCase {
    const char* name;
    size_t length;
    size_t buffer;
    bool read;
};

class StringBuffer : public RegistryKey, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(StringBuffer, LongerThanTheBufferIsNotRead) {
    const BufferCase& c = GetParam();
    Key key = MakeKey();
    std::string stored(c.length, 'x');
    ASSERT_TRUE(key.WriteString("Log-File", stored));
    std::string field = "previous";
    // A value that does not fit is refused whole, never cut to the buffer's size, so the field
    // still holds "previous".
    EXPECT_EQ(key.ReadString("Log-File", field, c.buffer), c.read);
    EXPECT_EQ(field, c.read ? stored : "previous");
}

// The terminating zero counts against the limit: 1023 characters need 1024 bytes and just fit
// kStringBuffer, while 1024 need 1025 and are refused. The list buffer has the same edge at 10240
// bytes. The last case would fit the list buffer but not the smaller one.
INSTANTIATE_TEST_SUITE_P(
    Rules, StringBuffer,
    ::testing::Values(BufferCase{"fills_buffer_with_zero", 1023, kStringBuffer, true},
                      BufferCase{"zero_does_not_fit", 1024, kStringBuffer, false},
                      BufferCase{"list_fills_buffer", 10239, kListBuffer, true},
                      BufferCase{"list_zero_does_not_fit", 10240, kListBuffer, false},
                      BufferCase{"long_list_in_string_buffer", 5000, kStringBuffer, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored value's name stays empty in the table because the test fills it in. For refused
// reads, expected is 77, the number the field starts with.
struct NumberCase {
    const char* name;
    Value stored;
    bool read;
    uint32_t expected;
};

class NumberRead : public RegistryKey, public ::testing::WithParamInterface<NumberCase> {};

// Imported values can have any type; the reader takes four bytes whatever it is.
TEST_P(NumberRead, TakesFourBytesWhateverTheType) {
    const NumberCase& c = GetParam();
    Value stored = c.stored;
    stored.name = "Inbox Interval";
    std::string error;
    // ApplyEdits stores any type with any bytes, which WriteString and WriteNumber cannot. The
    // edit also creates the key it names, as nothing has made it before this point.
    ASSERT_TRUE(
        ApplyEdits({{Edit::Kind::SetValue, Root::LocalMachine, kComponentKey, stored}}, error))
        << error;
    uint32_t field = 77;
    EXPECT_EQ(MakeKey().ReadNumber("Inbox Interval", field), c.read);
    EXPECT_EQ(field, c.expected);
}

// Bytes are taken lowest first and missing high ones count as zero: "45" with its zero is 34 35
// 00, giving 0x3534, and no bytes at all give 0. More than four bytes are refused whatever they
// hold, even when the fifth is only a string's zero.
INSTANTIATE_TEST_SUITE_P(
    Rules, NumberRead,
    ::testing::Values(
        NumberCase{"dword", {"", kTypeDword, std::string("\x2d\x00\x00\x00", 4)}, true, 45},
        NumberCase{"short_string", {"", kTypeString, std::string("45\0", 3)}, true, 0x3534},
        NumberCase{
            "four_byte_string", {"", kTypeString, std::string("abc\0", 4)}, true, 0x00636261},
        NumberCase{"string_too_long", {"", kTypeString, std::string("abcd\0", 5)}, false, 77},
        NumberCase{"two_byte_binary", {"", kTypeBinary, std::string("\x01\x02", 2)}, true, 0x0201},
        NumberCase{"empty_binary", {"", kTypeBinary, ""}, true, 0},
        NumberCase{"eight_byte_qword", {"", 11, std::string(8, '\x01')}, false, 77}),
    [](const auto& info) { return std::string(info.param.name); });

// The values with the top bit set would show a signed conversion on the way in or out. The
// variable starts at 12345, which is not among them, so an untouched field fails the comparison.
TEST_F(RegistryKey, NumberRoundTripsAllBits) {
    Key key = MakeKey();
    for (uint32_t n : {0u, 1u, 45u, 0x80000000u, 0xffffffffu}) {
        ASSERT_TRUE(key.WriteNumber("Outbox Index", n));
        uint32_t read = 12345;
        ASSERT_TRUE(key.ReadNumber("Outbox Index", read));
        EXPECT_EQ(read, n);
    }
    // Each write replaced the one before, so what is left is the loop's last number, 0xffffffff,
    // as four bytes.
    auto stored = key.ReadValue("Outbox Index");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, kTypeDword);
    EXPECT_EQ(stored->data, std::string("\xff\xff\xff\xff", 4));
}

// Callers can therefore load a default into the variable first and ignore a false result.
TEST_F(RegistryKey, MissingValueLeavesTheFieldUnchanged) {
    Key key = MakeKey();
    std::string text = "kept";
    uint32_t number = 20;
    EXPECT_FALSE(key.ReadString("Log-File", text));
    EXPECT_FALSE(key.ReadNumber("Inbox Interval", number));
    EXPECT_FALSE(key.ReadValue("Inbox Interval"));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 20u);
}

TEST_F(RegistryKey, KeyAndValueNamesIgnoreLetterCase) {
    // "Größe" in Windows-1252: o-umlaut 0xF6 (upper 0xD6), sharp s 0xDF has no upper case.
    Key key = MakeKey(
        "Software\\Gr\u00F6\u00DF"
        "e\\Port COM1");
    ASSERT_TRUE(key.WriteString("Baud Rate Text", "9600"));
    ASSERT_TRUE(key.WriteNumber("Baud Rate", 9600));

    // This path differs from the created one in ASCII case and also in the accented letter, so
    // folding ASCII alone would not find the key.
    auto again = Key::Open(Root::LocalMachine,
                           "SOFTWARE\\GR\u00D6\u00DF"
                           "E\\port com1");
    ASSERT_TRUE(again);
    std::string text;
    uint32_t number = 0;
    EXPECT_TRUE(again->ReadString("BAUD RATE TEXT", text));
    EXPECT_TRUE(again->ReadNumber("baud rate", number));
    EXPECT_EQ(text, "9600");
    EXPECT_EQ(number, 9600u);

    // Writing under another spelling replaces the value and keeps the first spelling.
    ASSERT_TRUE(again->WriteNumber("BAUD RATE", 19200));
    // Read through the older handle: it sees what the other handle wrote, so a Key keeps no copy
    // of its values.
    ASSERT_TRUE(key.ReadNumber("Baud Rate", number));
    EXPECT_EQ(number, 19200u);
    EXPECT_EQ(key.ReadValue("baud rate")->name, "Baud Rate");
    EXPECT_EQ(Key::Open(Root::LocalMachine, "software")->SubkeyNames(),
              std::vector<std::string>{"Gr\u00F6\u00DF"
                                       "e"});
}

TEST_F(RegistryKey, RootsAreSeparate) {
    // The same path under another root is a different key, while letter case is ignored within
    // each root.
    ASSERT_TRUE(Key::Create(Root::ClassesRoot, "PVIClt.PVIClt.1"));
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "PVIClt.PVIClt.1"));
    EXPECT_TRUE(Key::Open(Root::ClassesRoot, "pviclt.pviclt.1"));
}

TEST_F(RegistryKey, CreateMakesTheParentsAndOpenNeedsAnExistingKey) {
    EXPECT_FALSE(Key::Open(Root::LocalMachine, kComponentKey));
    // Only the deepest key is asked for; the checks below find its parents made along the way.
    Key key = MakeKey(std::string(kComponentKey) + "\\Modem Configs");
    EXPECT_EQ(key.path(), std::string(kComponentKey) + "\\Modem Configs");
    EXPECT_TRUE(Key::Open(Root::LocalMachine, kComponentKey));
    EXPECT_EQ(
        Key::Open(Root::LocalMachine, "Software\\Ostrevan Software Engineering")->SubkeyNames(),
        std::vector<std::string>{"Parvela Velto Component"});
    // Stray separators name the same key.
    EXPECT_TRUE(Key::Open(Root::LocalMachine, "\\Software\\\\Ostrevan Software Engineering\\"));
}

TEST_F(RegistryKey, SubkeysAreListedInNameOrder) {
    for (const char* port : {"COM2", "com10", "COM1"}) {
        MakeKey(std::string(kComponentKey) + "\\" + port);
    }
    // The order ignores case and compares character by character, not by number: "com10" comes
    // after "COM1" and before "COM2". A case-sensitive byte order would put it last, and creation
    // order would start with "COM2".
    EXPECT_EQ(MakeKey().SubkeyNames(), (std::vector<std::string>{"COM1", "com10", "COM2"}));
}

TEST_F(RegistryKey, DeleteKeyIsRefusedWhileItHasSubkeys) {
    Key parent = MakeKey();
    Key port = MakeKey(std::string(kComponentKey) + "\\COM1");
    ASSERT_TRUE(port.WriteString("Port", "COM1"));

    // Deletion does not cascade to subkeys: the parent goes only after its children, and a refused
    // call leaves it in place.
    EXPECT_FALSE(DeleteKey(Root::LocalMachine, kComponentKey));
    EXPECT_TRUE(Key::Open(Root::LocalMachine, kComponentKey));

    EXPECT_TRUE(DeleteKey(Root::LocalMachine, std::string(kComponentKey) + "\\com1"));
    EXPECT_FALSE(Key::Open(Root::LocalMachine, std::string(kComponentKey) + "\\COM1"));
    // The values went with it: a new key of the same name starts empty.
    EXPECT_FALSE(MakeKey(std::string(kComponentKey) + "\\COM1").ReadValue("Port"));

    EXPECT_FALSE(DeleteKey(Root::LocalMachine, "Software\\Missing"));
    EXPECT_FALSE(DeleteKey(Root::LocalMachine, ""));  // a root is not deleted
}

// A handle can outlive its key. Writing through it must fail and must not bring the key back,
// which the last check confirms.
TEST_F(RegistryKey, KeyDeletedMeanwhileRefusesWrites) {
    Key port = MakeKey("Software\\Test\\COM3");
    ASSERT_TRUE(DeleteKey(Root::LocalMachine, "Software\\Test\\COM3"));
    EXPECT_FALSE(port.WriteString("Port", "COM3"));
    EXPECT_FALSE(port.WriteNumber("Baud Rate", 9600));
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "Software\\Test\\COM3"));
}

TEST_F(RegistryKey, DeleteValue) {
    Key key = MakeKey();
    ASSERT_TRUE(key.WriteNumber("Inbox Active", 1));
    EXPECT_TRUE(key.DeleteValue("INBOX ACTIVE"));
    EXPECT_FALSE(key.ReadValue("Inbox Active"));
    // A second deletion finds nothing to remove and reports false.
    EXPECT_FALSE(key.DeleteValue("Inbox Active"));
}

TEST_F(RegistryKey, UpdateSeesTheCurrentValue) {
    Key key = MakeKey();
    // Builds an update function that receives the current string, or nothing when the value is
    // missing. The first call turns nothing into "COM1|", the second turns that into "COM1|COM2|".
    auto append = [](const std::string& name) {
        return [name](const std::optional<std::string>& ports) {
            return std::optional<std::string>(ports.value_or("") + name + "|");
        };
    };
    ASSERT_TRUE(key.UpdateString("Ports", append("COM1"), kListBuffer));
    ASSERT_TRUE(key.UpdateString("Ports", append("COM2"), kListBuffer));
    std::string ports;
    ASSERT_TRUE(key.ReadString("Ports", ports));
    EXPECT_EQ(ports, "COM1|COM2|");

    // Giving back nothing leaves the value alone.
    ASSERT_TRUE(key.UpdateNumber("Outbox Index", [](std::optional<uint32_t> current) {
        EXPECT_FALSE(current);
        return std::optional<uint32_t>();
    }));
    EXPECT_FALSE(key.ReadValue("Outbox Index"));
}

TEST_F(RegistryKey, RegistryUseInsideAnUpdateFailsRatherThanHangs) {
    Key key = MakeKey();
    ASSERT_TRUE(key.WriteNumber("Outbox Index", 5));
    // Starts true so that the test fails if the inner read succeeds or the function is never run.
    bool innerRead = true;
    // An update function has to work from the value it is given, since registry calls made inside
    // it fail. The failed inner read does not spoil the outer update, which still stores 5 + 1 =
    // 6.
    ASSERT_TRUE(key.UpdateNumber("Outbox Index", [&](std::optional<uint32_t> current) {
        uint32_t ignored = 0;
        innerRead = key.ReadNumber("Outbox Index", ignored);
        return std::optional<uint32_t>(current.value_or(0) + 1);
    }));
    EXPECT_FALSE(innerRead);
    uint32_t index = 0;
    ASSERT_TRUE(key.ReadNumber("Outbox Index", index));
    EXPECT_EQ(index, 6u);
}

TEST_F(RegistryKey, KeyOutlivesAConnectionReset) {
    Key key = MakeKey();
    ASSERT_TRUE(key.WriteString("Log-File", "/var/log/revovu.log"));
    // The handle is not tied to the connection it was made on; the next read connects again by
    // itself.
    ResetConnection();
    std::string text;
    ASSERT_TRUE(key.ReadString("Log-File", text));
    EXPECT_EQ(text, "/var/log/revovu.log");
}

TEST_F(RegistryKey, NamesThatCannotBeWrittenOutAreRefused) {
    EXPECT_FALSE(Key::Create(Root::LocalMachine, "Software\\Line\nBreak"));
    Key key = MakeKey();
    // The explicit length of 8 carries the zero byte and "Name" into the view; without it the name
    // would end at "Nul" and be acceptable.
    EXPECT_FALSE(key.WriteString(std::string_view("Nul\0Name", 8), "x"));
}

}  // namespace
}  // namespace revovu::reg
