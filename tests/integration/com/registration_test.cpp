// The server's entries in HKEY_CLASSES_ROOT, written by DllRegisterServer in the host and read
// back with the revovu command: registering twice, unregistering, the roots and the type
// library that stay.
#include <cstdlib>

#include "com_host.h"
#include "run_program.h"

namespace revovu::test {
namespace {

// The braces hold the same class ID that the ProgID's CLSID subkey must return as its text, so the
// two literals change together.
constexpr const char* kClassKey =
    "HKEY_CLASSES_ROOT\\CLSID\\{6A1C4E27-9B3D-4F58-A2C6-1D7E3B90F441}";
// This ID and the type library's below differ in a single digit of the first group, C4 against C3,
// so a mix-up is easy to overlook.
constexpr const char* kAppKey = "HKEY_CLASSES_ROOT\\APPID\\{8E52B1C4-07A4-4C9D-B6E1-52F0A8D3C7A2}";
constexpr const char* kTypeLibKey =
    "HKEY_CLASSES_ROOT\\TypeLib\\{8E52B1C3-07A4-4C9D-B6E1-52F0A8D3C7A2}\\1.0";

// Registration is driven through the host or the command, but each check starts the command as a
// separate program. The tests therefore see what was really stored, not what the registering
// process remembers.
class Registration : public ComHost {
  protected:
    void SetUp() override { Load(); }

    static ProgramResult Revovu(std::vector<std::string> args) {
        // REVOVU_CLI has to be set, since a null from getenv cannot become a std::string. The
        // insertion changes this function's own copy of args.
        args.insert(args.begin(), std::getenv("REVOVU_CLI"));
        return RunProgram(args);
    }
    // The value's text, or "<none>" when the key or the value is missing.
    static std::string Get(const std::string& key, const std::string& value = "") {
        ProgramResult run = Revovu({"reg", "get", key, value});
        // The marker keeps a missing key or value apart from one that exists with empty text.
        if (run.exitCode != 0) {
            return "<none>";
        }
        // The command's line end is not part of the value. All trailing newlines go, so a value
        // that itself ends in one could not be checked with this helper.
        while (!run.output.empty() && run.output.back() == '\n') {
            run.output.pop_back();
        }
        return run.output;
    }
    // Judges by the exit code of an export alone, so a key counts as present even if it holds no
    // values.
    static bool Exists(const std::string& key) {
        return Revovu({"reg", "export", key}).exitCode == 0;
    }
    // The number of keys below HKEY_CLASSES_ROOT.
    static size_t KeyCount() {
        const std::string text = Revovu({"reg", "export", "HKEY_CLASSES_ROOT"}).output;
        size_t count = 0;
        // Each exported key starts a line with its bracketed name, so "\n[A]\n[A\\B]\n" gives 2. A
        // bracket at the very start of the text would not be counted, which does no harm while
        // counts are just compared with each other.
        for (size_t at = text.find("\n["); at != std::string::npos; at = text.find("\n[", at + 1)) {
            ++count;
        }
        return count;
    }
    static std::string Library() { return std::getenv("REVOVU_LIBRARY"); }
};

TEST_F(Registration, WritesTheScriptsEntriesWithTheLibrarysPath) {
    // Fatal on failure, because every read below depends on the entries this call writes.
    ASSERT_EQ(server_.registerServer(), S_OK);
    const std::string cls = kClassKey;
    EXPECT_EQ(Get("HKEY_CLASSES_ROOT\\PVIClt.PVIClt.1"), "Parvela GSM/PCS");
    EXPECT_EQ(Get("HKEY_CLASSES_ROOT\\PVIClt.PVIClt.1\\CLSID"),
              "{6A1C4E27-9B3D-4F58-A2C6-1D7E3B90F441}");
    EXPECT_TRUE(Exists("HKEY_CLASSES_ROOT\\PVIClt.PVIClt.1\\Insertable"));
    EXPECT_EQ(Get("HKEY_CLASSES_ROOT\\PVIClt.PVIClt\\CurVer"), "PVIClt.PVIClt.1");
    EXPECT_EQ(Get(cls), "Parvela GSM/PCS");
    EXPECT_EQ(Get(cls + "\\ProgID"), "PVIClt.PVIClt.1");
    EXPECT_EQ(Get(cls + "\\VersionIndependentProgID"), "PVIClt.PVIClt");
    // The stored path must match REVOVU_LIBRARY character for character; another spelling of the
    // same file would fail here.
    EXPECT_EQ(Get(cls + "\\InprocServer32"), Library());
    EXPECT_EQ(Get(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Get(cls + "\\ToolboxBitmap32"), Library() + ", 1");
    EXPECT_EQ(Get(cls + "\\MiscStatus"), "0");
    EXPECT_EQ(Get(cls + "\\MiscStatus\\1"), "132497");
    EXPECT_EQ(Get(cls + "\\TypeLib"), "{8E52B1C3-07A4-4C9D-B6E1-52F0A8D3C7A2}");
    EXPECT_EQ(Get(cls + "\\Version"), "1.0");
    EXPECT_EQ(Get(cls + "\\verb\\0"), "&Properties, 0, 2");
    // For these keys presence is what matters, so their text is not read.
    for (const char* flag : {"Programmable", "Control", "Insertable"}) {
        EXPECT_TRUE(Exists(cls + "\\" + flag)) << flag;
    }
    EXPECT_EQ(Get(kAppKey), "Parvela GSM/PCS");
    EXPECT_EQ(Get(kAppKey, "DllSurrogate"), "");
    EXPECT_EQ(Get(std::string(kTypeLibKey)), "Parvela GSM/PCS 1.0");
    EXPECT_EQ(Get(std::string(kTypeLibKey) + "\\409\\win64"), Library());
    EXPECT_EQ(Get("HKEY_CLASSES_ROOT\\Interface\\{8E52B1D3-07A4-4C9D-B6E1-52F0A8D3C7A2}"),
              "IPVICtl");
}

TEST_F(Registration, RegisteringTwiceLeavesOneSetAndUnregisteringKeepsTheRoots) {
    ASSERT_EQ(server_.registerServer(), S_OK);
    // Taken after the first registration as the baseline. The planted Stale key raises the count
    // by one, and the second registration must bring it back to this number.
    const size_t once = KeyCount();
    ASSERT_EQ(
        Revovu({"reg", "set", std::string(kClassKey) + "\\Stale", "x", "--string", "y"}).exitCode,
        0);
    ASSERT_EQ(server_.registerServer(), S_OK);
    EXPECT_EQ(KeyCount(), once) << "the class key was replaced whole";
    EXPECT_FALSE(Exists(std::string(kClassKey) + "\\Stale"));

    // A foreign class beside the server's own shows that unregistering removes the server's key
    // and not the whole CLSID branch. It is added after the counts are compared, so it does not
    // disturb them.
    ASSERT_EQ(Revovu({"reg", "set", "HKEY_CLASSES_ROOT\\CLSID\\{another}", "x", "--string", "y"})
                  .exitCode,
              0);
    EXPECT_EQ(server_.unregisterServer(), S_OK);
    for (const char* gone : {"HKEY_CLASSES_ROOT\\PVIClt.PVIClt.1",
                             "HKEY_CLASSES_ROOT\\PVIClt.PVIClt", kClassKey, kAppKey}) {
        // A key cannot outlive its parent, so checking the top key of each group covers its
        // subkeys too.
        EXPECT_FALSE(Exists(gone)) << gone;
    }
    EXPECT_TRUE(Exists("HKEY_CLASSES_ROOT\\CLSID"));
    EXPECT_TRUE(Exists("HKEY_CLASSES_ROOT\\CLSID\\{another}"));
    EXPECT_TRUE(Exists("HKEY_CLASSES_ROOT\\APPID"));
    EXPECT_TRUE(Exists(kTypeLibKey)) << "the type library stays registered";
    EXPECT_EQ(server_.unregisterServer(), S_OK) << "also with every key already gone";
}

TEST_F(Registration, TheCommandRegistersUnregistersAndPrintsTheTypeLibrary) {
    ProgramResult run = Revovu({"com", "register"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Proves the class key is there before the unregister step, so that its absence afterwards
    // means it was removed.
    EXPECT_EQ(Get(std::string(kClassKey) + "\\InprocServer32", "ThreadingModel"), "Apartment");
    run = Revovu({"com", "unregister"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Exists(kClassKey));
    // Runs after unregistering, so the printed text cannot depend on the class key.
    run = Revovu({"com", "typelib"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Adjacent literals join, which makes five fragments here. Each must appear unbroken in the
    // output, including its spacing.
    for (const char* line :
         {"library ZODIDUVur", "interface IPVICtl : IDispatch",
          "[id(16), helpstring(\"method LibraryConfigDlgEx\")] HRESULT LibraryConfigDlgEx([in] "
          "long lParentWnd, [in] long lType, [in] BSTR bstrPrameter, [out] long* plChanges, "
          "[out, retval] long* plResult);",
          "[id(3)] void MessageIncoming([in] long lMessageType, [in] BSTR bstrOriginator, [in] "
          "BSTR bstrDestinator, [in] DATE dateTimeStamp, [in] BSTR bstrMessageString, [in] BSTR "
          "bstrInfo);",
          "[default, source] dispinterface _PVIEvents;"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

}  // namespace
}  // namespace revovu::test
