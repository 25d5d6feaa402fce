// revovu reg export, import, get, set and delete.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../registry_fixture.h"
#include "platform/registry.h"
#include "run_program.h"

namespace revovu::reg {
namespace {

// Runs the revovu program as a process of its own against a registry store and checks its exit
// status, its output and what it leaves behind. A test sets up data through RegOk, which expects
// status 0, and provokes refusals through Reg, which hands back the raw result. It then looks into
// the store through Key::Open or a further command. Status 2 stands for refused arguments, 1 for
// an operation that failed. UseLocation turns both the test and the commands run after it to
// another store.
constexpr const char* kKey =
    "HKEY_LOCAL_MACHINE\\Software\\Ostrevan Software Engineering\\"
    "Parvela Velto Component";

class RegCommand : public test::RegistryTest {
  protected:
    static test::ProgramResult Reg(std::vector<std::string> args) {
        args.insert(args.begin(), {REVOVU_CLI_FILE, "reg"});
        return test::RunProgram(args);
    }
    // Runs and expects success; gives the output.
    static std::string RegOk(const std::vector<std::string>& args) {
        // The check is an EXPECT because an ASSERT does not compile in a function that returns a
        // string. A failed command is recorded with its output and the test goes on.
        auto result = Reg(args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }
    std::string WriteFile(const std::string& name, const std::string& text) const {
        std::string path = directory() + "/" + name;
        // The unnamed stream is flushed and closed at the end of this statement, so a program
        // started next reads the whole file. Binary mode leaves line ends and 8-bit bytes as they
        // are.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(RegCommand, SetThenGetKeepsUtf8Text) {
    const std::string text =
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x82\xac \"quoted\" C:\\path";  // ü ß €
    RegOk({"set", "HKLM\\Software\\Test", "Own Number", "--string", text});
    EXPECT_EQ(RegOk({"get", "HKEY_LOCAL_MACHINE\\software\\test", "own number"}), text + "\n");

    // Inside, the text is the same UTF-8.
    std::string stored;
    ASSERT_TRUE(Key::Open(Root::LocalMachine, "Software\\Test")->ReadString("Own Number", stored));
    EXPECT_EQ(stored, text);
}

TEST_F(RegCommand, DwordsInDecimalOrHex) {
    RegOk({"set", kKey, "Inbox Interval", "--dword", "45"});
    EXPECT_EQ(RegOk({"get", kKey, "Inbox Interval"}), "45\n");
    // 0xffffffff is the largest 32-bit number, and JSON must show it unsigned, as 4294967295 and
    // not as -1.
    RegOk({"set", kKey, "Inbox Interval", "--dword", "0xffffffff"});
    EXPECT_EQ(RegOk({"get", kKey, "Inbox Interval", "--json"}),
              "{\"key\":\"HKEY_LOCAL_MACHINE\\\\Software\\\\Ostrevan Software "
              "Engineering\\\\Parvela Velto Component\",\"name\":\"Inbox "
              "Interval\",\"type\":\"REG_DWORD\",\"value\":4294967295}\n");
}

TEST_F(RegCommand, BadUsageExitsWithTwo) {
    // Numbers are judged as a whole: 4294967296 is one more than 32 bits hold, 12abc starts well
    // but has a rest, and 0x has no digits. A set takes either --string or --dword, so naming
    // neither and naming both are refused alike.
    const std::vector<std::vector<std::string>> cases = {
        {"set", "HKCU\\Software", "x", "--string", "y"},  // a root the store does not have
        {"set", "Software\\Test", "x", "--string", "y"},  // no root at all
        {"set", kKey, "x"},
        {"set", kKey, "x", "--string", "y", "--dword", "1"},
        {"set", kKey, "x", "--dword", "4294967296"},
        {"set", kKey, "x", "--dword", "-1"},
        {"set", kKey, "x", "--dword", "12abc"},
        {"set", kKey, "x", "--dword", "0x"},
        {"get", kKey},
        {"import"},
    };
    for (const auto& args : cases) {
        auto result = Reg(args);
        EXPECT_EQ(result.exitCode, 2) << args[1] << " " << args.back() << ": " << result.output;
    }
    // Several cases are a set on the valid kKey. Not even its parent may exist now, so usage is
    // judged before a set creates anything.
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "Software\\Ostrevan Software Engineering"));
}

TEST_F(RegCommand, MissingKeysAndValuesExitWithOne) {
    // With this value in place kKey exists, so the cases on it fail for the missing value and not
    // for the key, and HKLM\Software has a subkey that prevents its deletion.
    RegOk({"set", kKey, "Ports", "--string", "COM1|"});
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"get", kKey, "Missing"}, "no value \"Missing\""},
        {{"get", "HKLM\\Software\\Missing", "Ports"},
         "no key HKEY_LOCAL_MACHINE\\Software\\Missing"},
        {{"export", "HKCR\\Missing"}, "no key HKEY_CLASSES_ROOT\\Missing"},
        {{"delete", kKey, "Missing"}, "no value"},
        {{"delete", "HKLM\\Software\\Missing"}, "no key"},
        {{"delete", "HKLM\\Software"}, "has subkeys"},
        {{"delete", "HKLM"}, "root key cannot be deleted"},
    };
    for (const auto& [args, message] : cases) {
        auto result = Reg(args);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
    }
    EXPECT_EQ(RegOk({"get", kKey, "Ports"}), "COM1|\n");
}

TEST_F(RegCommand, DeleteValueThenKey) {
    RegOk({"set", std::string(kKey) + "\\COM1", "Port", "--string", "COM1"});
    RegOk({"delete", std::string(kKey) + "\\COM1", "PORT"});
    // Key::Open takes the root apart from the path, so substr(19) cuts off HKEY_LOCAL_MACHINE, 18
    // characters, and the backslash after it. The key has to outlive its last value here, as the
    // result of Open is used directly.
    EXPECT_FALSE(
        Key::Open(Root::LocalMachine, std::string(kKey).substr(19) + "\\COM1")->ReadValue("Port"));
    RegOk({"delete", std::string(kKey) + "\\com1"});
    EXPECT_FALSE(Key::Open(Root::LocalMachine, std::string(kKey).substr(19) + "\\COM1"));
}

TEST_F(RegCommand, ExportThenImportIsLossless) {
    RegOk({"set", kKey, "Log-File", "--string", "C:\\Logs\\\"com\".log"});
    RegOk({"set", kKey, "Ports", "--string", "/dev/ttyUSB0|COM2|"});
    RegOk({"set", kKey, "Inbox Interval", "--dword", "45"});
    RegOk({"set", std::string(kKey) + "\\COM2", "Own Number", "--string",
           "+49 \xe2\x82\xac\xc3\xa4"});
    RegOk({"set", "HKCR\\PVIClt.PVIClt.1", "", "--string", "PVICtl Class"});
    std::string exported = directory() + "/all.reg";
    RegOk({"export", "-o", exported});
    std::string text = ReadFile(exported);
    EXPECT_NE(text.find("\"Log-File\"=\"C:\\\\Logs\\\\\\\"com\\\".log\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"Own Number\"=\"+49 \xe2\x82\xac\xc3\xa4\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\PVIClt.PVIClt.1]\n@=\"PVICtl Class\"\n"),
              std::string::npos)
        << text;

    // The second store starts without these keys, so the exports below can show them just because
    // the import worked.
    UseLocation(directory() + "/second.db");
    EXPECT_NE(RegOk({"import", exported}).find("imported"), std::string::npos);
    EXPECT_EQ(RegOk({"export"}), text);
    EXPECT_EQ(RegOk({"export",
                     "HKLM\\Software\\Ostrevan Software Engineering\\Parvela Velto "
                     "Component\\COM2"}),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Ostrevan Software Engineering\\Parvela Velto "
              "Component\\COM2]\n\"Own Number\"=\"+49 \xe2\x82\xac\xc3\xa4\"\n\n");
}

// A refused line of an import names its place, and nothing of the file is imported.
TEST_F(RegCommand, RefusedImportNamesTheLineAndChangesNothing) {
    struct Case {
        const char* name;
        std::string text;
        std::string why;
    };
    const Case cases[] = {
        {"malformed.reg",
         "Windows Registry Editor Version 5.00\n"
         "\n"
         "[-HKEY_LOCAL_MACHINE\\Software]\n"
         "[HKEY_LOCAL_MACHINE\\Software\\New]\n"
         "\"Fine\"=\"value\"\n"
         "\"Broken\"=dword:xyz\n",
         ":6: dword: needs 1 to 8 hexadecimal digits"},
        {"latin1.reg",
         "Windows Registry Editor Version 5.00\n"
         "\n"
         "[HKEY_LOCAL_MACHINE\\Software\\New]\n"
         "\"Fine\"=\"value\"\n"
         "\"Own Number\"=\"Gr\xfc\xdf\"\n",
         ":5: not UTF-8 text: byte 0xFC at column 17"},
    };
    RegOk({"set", kKey, "Ports", "--string", "COM1|"});
    const std::string before = RegOk({"export"});
    for (const Case& c : cases) {
        const std::string file = WriteFile(c.name, c.text);
        auto result = Reg({"import", file});
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_EQ(result.output, "revovu: " + file + c.why + "; nothing was imported\n");
        EXPECT_EQ(RegOk({"export"}), before) << c.name;
    }
}

// Every name and text that is not UTF-8 is refused, so two keys "X\xff" and "X\xfe" never
// become one and the second write never replaces the first.
TEST_F(RegCommand, ArgumentsThatAreNotUtf8AreRefusedNamingThem) {
    // The store is empty, so a get, delete or export that went as far as looking for its key would
    // end in status 1. Status 2 shows that the text is judged first. The second part of a case is
    // the word by which the message names the bad argument.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"set", "HKLM\\Software\\X\xff", "v", "--string", "1"}, "key"},
        {{"set", "HKLM\\Software\\X\xfe", "v", "--string", "2"}, "key"},
        {{"set", kKey, "X\xff", "--dword", "1"}, "value"},
        {{"set", kKey, "Own Number", "--string", "Gr\xfc\xdf"}, "--string"},
        {{"get", kKey, "X\xff"}, "value"},
        {{"delete", "HKLM\\Software\\X\xfe"}, "key"},
        {{"export", "HKLM\\Software\\X\xff"}, "key"},
    };
    for (const auto& [args, named] : cases) {
        auto result = Reg(args);
        EXPECT_EQ(result.exitCode, 2) << args[1];
        EXPECT_EQ(result.output,
                  "revovu: " + named + ": not valid text in the host code page (UTF-8)\n");
    }
    EXPECT_FALSE(Key::Open(Root::LocalMachine, "Software"));
}

// The command line speaks the host code page; .reg text stays UTF-8, so a file exported on
// one machine imports on any other.
TEST_F(RegCommand, RegTextIsUtf8WhateverTheHostCodePage) {
    // The host code page is itself a value under kKey that the command takes from the store, so it
    // has to be set before any CP1252 text is passed.
    RegOk({"set", kKey, "Host Code Page", "--string", "CP1252"});
    // In CP1252 the bytes FC, DF and 80 are ü, ß and €. They are stored as C3 BC, C3 9F and E2 82
    // AC, and get turns them back into three single bytes.
    RegOk({"set", kKey, "Own Number", "--string", "Gr\xfc\xdf\x80"});
    EXPECT_EQ(RegOk({"get", kKey, "Own Number"}), "Gr\xfc\xdf\x80\n");
    std::string stored;
    ASSERT_TRUE(Key::Open(Root::LocalMachine, std::string(kKey).substr(19))
                    ->ReadString("Own Number", stored));
    EXPECT_EQ(stored, "Gr\xc3\xbc\xc3\x9f\xe2\x82\xac");
    const std::string exported = RegOk({"export", kKey});
    EXPECT_NE(exported.find("\"Own Number\"=\"Gr\xc3\xbc\xc3\x9f\xe2\x82\xac\"\n"),
              std::string::npos)
        << exported;

    const std::string file = WriteFile("utf8.reg", exported);
    UseLocation(directory() + "/second.db");
    // Set ahead of the import, so that the file is read while CP1252 is in force. Taking C3 BC for
    // two CP1252 characters would make the last get differ.
    RegOk({"set", kKey, "Host Code Page", "--string", "CP1252"});
    RegOk({"import", file});
    EXPECT_EQ(RegOk({"get", kKey, "Own Number"}), "Gr\xfc\xdf\x80\n");
}

TEST_F(RegCommand, ImportsFromStdinAndSkipsAByteOrderMark) {
    // EF BB BF is the UTF-8 byte order mark. It must be dropped before the first line is compared
    // with the header, and no \r may end up in the value.
    std::string file = WriteFile("bom.reg",
                                 "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                                 "[HKLM\\Software\\Test]\r\n\"A\"=\"\xc3\xa4\"\r\n");
    auto result = test::RunProgram(
        {"/bin/sh", "-c", std::string(REVOVU_CLI_FILE) + " reg import - < " + file});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(RegOk({"get", "HKLM\\Software\\Test", "A"}), "\xc3\xa4\n");
}

TEST_F(RegCommand, UnusableRegistryGivesOneLineAndExitOne) {
    // Written before the location changes and valid in itself, so the import below fails on the
    // store and not on its file.
    std::string file = WriteFile("ok.reg", "Windows Registry Editor Version 5.00\n");
    UseLocation(directory() + "/missing/registry.db");
    const std::vector<std::vector<std::string>> cases = {
        {"export"},
        {"import", file},
        {"get", kKey, "Ports"},
        {"set", kKey, "Ports", "--string", "COM1|"},
        {"delete", kKey},
    };
    for (const auto& args : cases) {
        auto result = Reg(args);
        EXPECT_EQ(result.exitCode, 1) << args[0];
        EXPECT_TRUE(result.output.starts_with("revovu: the registry is not available: "))
            << result.output;
        // The first line break has to be the last character, which makes the output exactly one
        // line.
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    }
}

TEST_F(RegCommand, UnwritableOutputFileFails) {
    auto result = Reg({"export", "-o", directory() + "/missing/out.reg"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("cannot write"), std::string::npos) << result.output;
    auto missing = Reg({"import", directory() + "/missing.reg"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("cannot read"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace revovu::reg
