// The .reg text format: what export writes, what import reads, and the faults it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reg_file.h"
#include "platform/registry_tree.h"
#include "registry_fixture.h"

namespace revovu::reg {
namespace {

// Checks the way between registry contents and .reg text in both directions. FormatRegFile turns
// KeyContents into text; ParseRegFile turns text into a list of Edit, or gives a line number and a
// message and leaves the list alone. The format and parse tests need no store and compare text or
// edits directly. The RegFileStore tests add ApplyEdits, which carries out a list as one batch,
// and ReadTree, which gives KeyContents back, so that a store can pass through text into a second
// one and be compared.
constexpr const char* kComponent =
    "Software\\Ostrevan Software Engineering\\Parvela Velto Component";

// The data is the number's four bytes, lowest first, whatever the byte order of the machine: 45
// becomes 2d 00 00 00. The char(...) casts are needed because braces refuse a narrowing
// conversion.
Value Dword(const std::string& name, uint32_t n) {
    return {name, kTypeDword, std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}};
}

// A string is stored with its closing NUL, so an empty text still has one byte of data.
Value Sz(const std::string& name, const std::string& text) {
    return {name, kTypeString, text + '\0'};
}

TEST(RegFileFormat, WritesTheDocumentedForms) {
    // The form follows both type and data. Type 11 has no form of its own and goes out with its
    // number in hexadecimal, as hex(b). "Unterminated" is a string by type but lacks the closing
    // NUL; quoted text would gain one on import, so its two bytes are written as hex(1). A key
    // without values still gets its line, or an import could not create it.
    std::vector<KeyContents> keys = {
        {Root::LocalMachine, "", {}},  // an empty root is left out
        {Root::LocalMachine,
         kComponent,
         {Dword("Inbox Interval", 45),
          Sz("Log-File", "C:\\logs\\\"com\".log"),
          Sz("Init", "AT&F\r\nATE0"),
          Sz("", "default"),
          {"Blob", kTypeBinary, std::string("\x00\xff\x10", 3)},
          {"Big", 11, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
          {"Unterminated", kTypeString, "ab"}}},
        {Root::ClassesRoot, "PVIClt.PVIClt.1", {}},
    };
    EXPECT_EQ(FormatRegFile(keys),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Ostrevan Software Engineering\\Parvela Velto "
              "Component]\n"
              "\"Inbox Interval\"=dword:0000002d\n"
              "\"Log-File\"=\"C:\\\\logs\\\\\\\"com\\\".log\"\n"
              "\"Init\"=\"AT&F\\r\\nATE0\"\n"
              "@=\"default\"\n"
              "\"Blob\"=hex:00,ff,10\n"
              "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"
              "\"Unterminated\"=hex(1):61,62\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\PVIClt.PVIClt.1]\n"
              "\n");
}

TEST(RegFileParse, ReadsEveryForm) {
    // The parser has to put up with \r\n line ends, spaces around a line and around its '=', DWORD
    // in capitals with just two digits, and hex data that goes on after a backslash at the line
    // end.
    std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; comment lines and blank lines are skipped\r\n"
        "[HKLM\\Software\\Test]\r\n"
        "\"Ports\"=\"COM1|COM2|\"\r\n"
        "  \"Inbox Interval\" = DWORD:2d  \r\n"
        "@=\"\"\r\n"
        "\"Old\"=-\r\n"
        "\"Blob\"=hex:00,01,\\\r\n"
        "  02\r\n"
        "\"Empty\"=hex(0):\r\n"
        "[-HKEY_CLASSES_ROOT\\PVIClt.PVIClt.1]\r\n";
    std::vector<Edit> edits;
    RegFileError error;
    ASSERT_TRUE(ParseRegFile(text, edits, error)) << error.line << ": " << error.message;
    const Root lm = Root::LocalMachine;
    // Edits come in the order of the lines, and a key line gives a CreateKey of its own ahead of
    // its values. The length beside the Blob bytes matters: without it the text would end at the
    // leading zero byte and be empty.
    std::vector<Edit> expected = {
        {Edit::Kind::CreateKey, lm, "Software\\Test", {}},
        {Edit::Kind::SetValue, lm, "Software\\Test", Sz("Ports", "COM1|COM2|")},
        {Edit::Kind::SetValue, lm, "Software\\Test", Dword("Inbox Interval", 45)},
        {Edit::Kind::SetValue, lm, "Software\\Test", Sz("", "")},
        {Edit::Kind::DeleteValue, lm, "Software\\Test", {"Old", kTypeString, ""}},
        {Edit::Kind::SetValue, lm, "Software\\Test", {"Blob", kTypeBinary, {"\x00\x01\x02", 3}}},
        {Edit::Kind::SetValue, lm, "Software\\Test", {"Empty", 0, ""}},
        {Edit::Kind::DeleteTree, Root::ClassesRoot, "PVIClt.PVIClt.1", {}},
    };
    EXPECT_EQ(edits, expected);
}

TEST(RegFileParse, AcceptsTheOlderHeader) {
    std::vector<Edit> edits;
    RegFileError error;
    EXPECT_TRUE(ParseRegFile("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n", edits, error));
    EXPECT_EQ(edits.size(), 1u);
}

struct MalformedCase {
    // Becomes the last part of the test's name, so it is limited to letters, digits and
    // underscores.
    const char* name;
    const char* text;
    size_t line;
    const char* message;  // a part of the message
};

class RegFileMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(RegFileMalformed, NamesTheLineAndGivesNoEdits) {
    const MalformedCase& c = GetParam();
    // One entry is there beforehand, so that the size check at the end tells an untouched list
    // from one that was cleared or added to.
    std::vector<Edit> edits = {{Edit::Kind::CreateKey, Root::LocalMachine, "Untouched", {}}};
    RegFileError error;
    EXPECT_FALSE(ParseRegFile(c.text, edits, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    EXPECT_EQ(edits.size(), 1u);  // the caller's list is left alone
}

#define HEADER "Windows Registry Editor Version 5.00\n"
#define KEY "[HKEY_LOCAL_MACHINE\\Software\\Test]\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, RegFileMalformed,
    ::testing::Values(
        MalformedCase{"empty_file", "", 1, "first line"},
        MalformedCase{"no_header", KEY "\"a\"=\"b\"\n", 1, "first line"},
        MalformedCase{"value_before_key", HEADER "\"a\"=\"b\"\n", 2, "before the first [key]"},
        MalformedCase{"unknown_root", HEADER "\n[HKEY_CURRENT_USER\\Software]\n", 3,
                      "unknown root key"},
        MalformedCase{"key_without_bracket", HEADER "[HKEY_LOCAL_MACHINE\\Software\n", 2,
                      "must end with ']'"},
        MalformedCase{"delete_root", HEADER "[-HKLM]\n", 2, "root key cannot be deleted"},
        MalformedCase{"stray_text", HEADER KEY "Ports=COM1\n", 3, "expected a [key] line"},
        MalformedCase{"missing_quote", HEADER KEY "\"Ports\"=\"COM1|\n", 3, "closing quote"},
        MalformedCase{"missing_name_quote", HEADER KEY "\"Ports=\"COM1|\"\n", 3, "expected '='"},
        MalformedCase{"unknown_escape", HEADER KEY "\"Log\"=\"C:\\temp\"\n", 3,
                      "unknown escape \\t"},
        MalformedCase{"text_after_string", HEADER KEY "\"a\"=\"b\" c\n", 3, "after the closing"},
        MalformedCase{"missing_equals", HEADER KEY "\"a\" \"b\"\n", 3, "expected '='"},
        MalformedCase{"dword_too_long", HEADER KEY "\"a\"=dword:000000001\n", 3, "dword:"},
        MalformedCase{"dword_not_hex", HEADER KEY "\"a\"=dword:12g4\n", 3, "dword:"},
        MalformedCase{"dword_empty", HEADER KEY "\"a\"=dword:\n", 3, "dword:"},
        MalformedCase{"hex_bad_byte", HEADER KEY "\"a\"=hex:01,2g\n", 3, "two hexadecimal"},
        MalformedCase{"hex_empty_byte", HEADER KEY "\"a\"=hex:01,,02\n", 3, "two hexadecimal"},
        MalformedCase{"hex_bad_type", HEADER KEY "\"a\"=hex(z):01\n", 3, "hex("},
        MalformedCase{"hex_continues_past_end", HEADER KEY "\n\"a\"=hex:01,\\\n", 4,
                      "past the end"},
        MalformedCase{"fault_in_continued_value", HEADER KEY "\"a\"=hex:01,\\\n 0x\n", 3,
                      "two hexadecimal"},
        MalformedCase{"unknown_type", HEADER KEY "\"a\"=qword:01\n", 3, "unknown value data"},
        MalformedCase{"value_under_deleted_key", HEADER "[-HKLM\\Software\\Test]\n\"a\"=-\n", 3,
                      "[-key]"},
        MalformedCase{"fault_after_good_lines",
                      HEADER KEY "\"a\"=\"b\"\n\"c\"=dword:1\n\n[HKLM\\X]\n\"d\"=\"e\n", 7,
                      "closing quote"},
        // Text that is not UTF-8 is refused, never stored as something else.
        MalformedCase{"latin1_value", HEADER KEY "\"Own Number\"=\"Gr\xfc\xdf\"\n", 3,
                      "not UTF-8 text: byte 0xFC at column 17"},
        MalformedCase{"latin1_key", HEADER "[HKLM\\Software\\X\xff]\n", 2,
                      "byte 0xFF at column 17"},
        MalformedCase{"latin1_value_name", HEADER KEY "\"X\xfe\"=\"1\"\n", 3, "byte 0xFE"},
        MalformedCase{"utf8_cut_short", HEADER KEY "\"a\"=\"\xe2\x82\"\n", 3, "byte 0xE2"},
        MalformedCase{"encoded_surrogate", HEADER KEY "\"a\"=\"\xed\xa0\x80\"\n", 3, "byte 0xED"},
        MalformedCase{"latin1_comment", HEADER KEY "; caf\xe9\n", 3, "not UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegFileParse, NulInsideAStringIsAFault) {
    std::string text = HEADER KEY "\"a\"=\"x";
    // The NUL is added as a character because a literal converted to a string ends at its first
    // NUL. For the same reason this case cannot stand in the table above, whose texts are const
    // char*.
    text += '\0';
    text += "y\"\n";
    std::vector<Edit> edits;
    RegFileError error;
    EXPECT_FALSE(ParseRegFile(text, edits, error));
    EXPECT_EQ(error.line, 3u);
    EXPECT_NE(error.message.find("NUL"), std::string::npos) << error.message;
}

class RegFileStore : public test::RegistryTest {};

// Values a real configuration holds, and the awkward ones: quotes, backslashes, line breaks,
// 8-bit text, empty strings and keys, the unnamed value, other types.
TEST_F(RegFileStore, ExportThenImportIsLossless) {
    // SetValue creates the key and its parents where needed, so the CreateKey entries are for keys
    // that stay without values. The value name with quotes and a backslash needs the same escaping
    // as a text does.
    std::vector<Edit> setup = {
        {Edit::Kind::SetValue, Root::LocalMachine, kComponent, Dword("Inbox Interval", 45)},
        {Edit::Kind::SetValue, Root::LocalMachine, kComponent, Sz("Ports", "COM1|COM10|")},
        {Edit::Kind::SetValue, Root::LocalMachine, kComponent,
         Sz("Log-File", "C:\\Program Files\\\"log\"\\")},
        {Edit::Kind::SetValue, Root::LocalMachine, std::string(kComponent) + "\\COM1",
         Sz("Init", "AT&F\r\nAT+CMGF=0")},
        {Edit::Kind::SetValue, Root::LocalMachine, std::string(kComponent) + "\\COM1",
         Sz("Own Number",
            "Gr\xc3\xbc\xc3\x9f"
            "e \xe2\x82\xac \xc3\xbf")},
        // A string that is not UTF-8 cannot be written as text; it goes as its bytes.
        {Edit::Kind::SetValue,
         Root::LocalMachine,
         std::string(kComponent) + "\\COM1",
         {"Raw", kTypeString, std::string("\xe4\x00", 2)}},
        {Edit::Kind::SetValue, Root::LocalMachine, std::string(kComponent) + "\\COM1", Sz("", "")},
        {Edit::Kind::SetValue,
         Root::LocalMachine,
         std::string(kComponent) + "\\COM1",
         {"PIN", kTypeBinary, std::string("\x00\x01\xfe", 3)}},
        {Edit::Kind::SetValue,
         Root::LocalMachine,
         std::string(kComponent) + "\\COM1",
         {"Odd \"name\" \\", 7, std::string("a\0b\0\0", 5)}},
        {Edit::Kind::CreateKey,
         Root::LocalMachine,
         std::string(kComponent) + "\\Modem Configs",
         {}},
        {Edit::Kind::SetValue, Root::LocalMachine, "", Sz("At The Root", "x")},
        {Edit::Kind::CreateKey, Root::ClassesRoot, "PVIClt.PVIClt.1\\CLSID", {}},
    };
    std::string error;
    ASSERT_TRUE(ApplyEdits(setup, error)) << error;
    auto before = ReadTree(Root::LocalMachine, "");
    auto beforeClasses = ReadTree(Root::ClassesRoot, "");
    ASSERT_TRUE(before && beforeClasses);
    std::vector<KeyContents> all = *before;
    all.insert(all.end(), beforeClasses->begin(), beforeClasses->end());
    std::string exported = FormatRegFile(all);

    // Both trees and the text are in memory by now, so the switch takes nothing from the
    // comparison. The new store can match them just through the imported text.
    UseLocation(directory() + "/second.db");
    std::vector<Edit> edits;
    RegFileError parseError;
    ASSERT_TRUE(ParseRegFile(exported, edits, parseError))
        << parseError.line << ": " << parseError.message << "\n"
        << exported;
    ASSERT_TRUE(ApplyEdits(edits, error)) << error;
    EXPECT_EQ(ReadTree(Root::LocalMachine, ""), before);
    EXPECT_EQ(ReadTree(Root::ClassesRoot, ""), beforeClasses);
}

TEST_F(RegFileStore, SubtreeExportStartsAtTheKey) {
    std::string error;
    ASSERT_TRUE(
        ApplyEdits({{Edit::Kind::SetValue, Root::LocalMachine, "Software\\A\\B", Sz("v", "1")},
                    {Edit::Kind::CreateKey, Root::LocalMachine, "Software\\Other", {}}},
                   error));
    // The key is found despite the other letter case. The export writes the start key as the
    // caller spelled it, while B below it keeps its stored spelling, and Software\Other lies
    // outside the subtree.
    auto tree = ReadTree(Root::LocalMachine, "software\\a");
    ASSERT_TRUE(tree);
    EXPECT_EQ(FormatRegFile(*tree),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_LOCAL_MACHINE\\software\\a]\n\n"
              "[HKEY_LOCAL_MACHINE\\software\\a\\B]\n\"v\"=\"1\"\n\n");
    EXPECT_FALSE(ReadTree(Root::LocalMachine, "Software\\Missing"));
}

TEST_F(RegFileStore, DeletionsRemoveTreesAndValues) {
    std::string error;
    ASSERT_TRUE(ApplyEdits({{Edit::Kind::SetValue, Root::LocalMachine, "S\\A\\B\\C", Sz("v", "1")},
                            {Edit::Kind::SetValue, Root::LocalMachine, "S", Sz("keep", "1")},
                            {Edit::Kind::SetValue, Root::LocalMachine, "S", Sz("drop", "1")}},
                           error));
    // DeleteTree takes B and C along with S\A, and names match in other letter case. A value or
    // key that is not there counts as already deleted, so the last two edits do not fail the
    // batch.
    ASSERT_TRUE(
        ApplyEdits({{Edit::Kind::DeleteTree, Root::LocalMachine, "s\\a", {}},
                    {Edit::Kind::DeleteValue, Root::LocalMachine, "S", {"DROP", 0, ""}},
                    {Edit::Kind::DeleteValue, Root::LocalMachine, "S\\Missing", {"x", 0, ""}},
                    {Edit::Kind::DeleteTree, Root::LocalMachine, "S\\Missing", {}}},
                   error))
        << error;
    // ReadTree would list a key left below S, so the single entry also shows that the subtree is
    // gone.
    EXPECT_EQ(ReadTree(Root::LocalMachine, "S"),
              (std::vector<KeyContents>{{Root::LocalMachine, "S", {Sz("keep", "1")}}}));
}

TEST_F(RegFileStore, FailedBatchChangesNothing) {
    std::string error;
    ASSERT_TRUE(
        ApplyEdits({{Edit::Kind::SetValue, Root::LocalMachine, "S", Sz("v", "old")}}, error));
    auto before = ReadTree(Root::LocalMachine, "");
    // The first two edits are good and the last is refused, as an empty path means the root
    // itself. The batch has to be undone as a whole: v must still be "old" and S\New must not
    // exist.
    EXPECT_FALSE(ApplyEdits({{Edit::Kind::SetValue, Root::LocalMachine, "S", Sz("v", "new")},
                             {Edit::Kind::CreateKey, Root::LocalMachine, "S\\New", {}},
                             {Edit::Kind::DeleteTree, Root::LocalMachine, "", {}}},
                            error));
    EXPECT_NE(error.find("cannot be deleted"), std::string::npos) << error;
    EXPECT_EQ(ReadTree(Root::LocalMachine, ""), before);
}

}  // namespace
}  // namespace revovu::reg
