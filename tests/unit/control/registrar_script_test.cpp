// Registrar scripts: how they are read, and what registering and unregistering leave in a
// real registry.
#include <gtest/gtest.h>

#include "control/com/registrar_script.h"
#include "temp_registry.h"

namespace revovu::com {
namespace {

// The three keys under test differ in their marks: Sample.Thing.1 has none, CLSID has NoRemove and
// the class key has ForceRemove. Registering and unregistering treat them differently.
constexpr const char* kScript = R"(
HKCR
{
    Sample.Thing.1 = s 'A thing'
    {
        CLSID = s '{11111111-2222-3333-4444-555555555555}'
    }
    NoRemove CLSID
    {
        ForceRemove {11111111-2222-3333-4444-555555555555} = s 'A thing'
        {
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'Count' = d 132497
        }
    }
}
)";
constexpr const char* kClassKey = "CLSID\\{11111111-2222-3333-4444-555555555555}";

// The module path is a parameter so that a test can register the same script twice and tell by the
// path which run wrote the values.
ParsedScript Parsed(const std::string& module = "/opt/lib/libthing.so") {
    return ParseRegistrarScript(kScript, {{"MODULE", module}});
}

std::string Text(const std::string& path, const std::string& name = "") {
    std::string text;
    auto key = reg::Key::Open(reg::Root::ClassesRoot, path);
    return key && key->ReadString(name, text) ? text : "<none>";
}

bool Exists(const std::string& path) {
    return reg::Key::Open(reg::Root::ClassesRoot, path).has_value();
}

TEST(RegistrarScript, ReadsKeysMarksValuesAndTheModule) {
    // The path contains the character that ends a quoted text in a script, so the replacement must
    // not be read as script syntax.
    const ParsedScript parsed = Parsed("/opt/it's/lib.so");
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.roots.size(), 1u);
    EXPECT_EQ(parsed.roots[0].root, reg::Root::ClassesRoot);
    const auto& keys = parsed.roots[0].keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].mark, KeyMark::NoRemove);
    // at() throws when the parser returned fewer subkeys, so the test fails there instead of
    // reading past the end.
    const ScriptKey& server = keys[1].subkeys.at(0);
    EXPECT_EQ(server.mark, KeyMark::ForceRemove);
    EXPECT_EQ(server.name, "{11111111-2222-3333-4444-555555555555}");
    const ScriptKey& inproc = server.subkeys.at(0);
    // The text after the key's equals sign comes first, as the default value, and the "val" line
    // from the block comes second.
    ASSERT_EQ(inproc.values.size(), 2u);
    EXPECT_EQ(inproc.values[0].text, "/opt/it's/lib.so") << "a quote in the path stays one text";
    EXPECT_EQ(inproc.values[1].name, "ThreadingModel");
    // 'Count' has no "val" before it, so it is a subkey of the class key, and the number is that
    // subkey's default value.
    EXPECT_EQ(server.subkeys.at(1).values.at(0).number, 132497u);
}

struct Broken {
    const char* name;
    const char* script;
};

class BrokenScript : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenScript, IsRefusedWhole) {
    const ParsedScript parsed = ParseRegistrarScript(GetParam().script, {{"MODULE", "/x"}});
    EXPECT_NE(parsed.error, "");
    // A script that breaks off halfway gives no roots at all, so a caller cannot register the part
    // before the error.
    EXPECT_TRUE(parsed.roots.empty());
}

// Each row breaks one rule. In "number_that_is_none", for example, 12x begins with digits but is
// refused as a whole instead of being read as 12.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BrokenScript,
    ::testing::Values(Broken{"unknown_root", "HKXX { A }"},
                      Broken{"unclosed_block", "HKCR { A { B }"},
                      Broken{"unclosed_quote", "HKCR { 'A }"},
                      Broken{"unknown_replacement", "HKCR { A = s '%OTHER%' }"},
                      Broken{"unclosed_replacement", "HKCR { A = s '%MODULE' }"},
                      Broken{"value_without_data", "HKCR { A = s }"},
                      Broken{"unknown_value_type", "HKCR { A = q 'x' }"},
                      Broken{"number_that_is_none", "HKCR { A = d 12x }"},
                      Broken{"mark_without_key", "HKCR { ForceRemove"},
                      Broken{"no_block", "HKCR A"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistrarScript, RegisteringTwiceRewritesTheForceRemoveKeys) {
    test::TempRegistry registry;
    ASSERT_TRUE(RegisterScript(Parsed().roots));
    // The script does not name this key, so overwriting the script's own keys would leave it in
    // place. It goes away only if the whole class key is deleted before it is written again.
    reg::Key::Create(reg::Root::ClassesRoot, std::string(kClassKey) + "\\Stale");
    ASSERT_TRUE(RegisterScript(Parsed("/new/libthing.so").roots));
    EXPECT_FALSE(Exists(std::string(kClassKey) + "\\Stale"));
    EXPECT_EQ(Text(std::string(kClassKey) + "\\InprocServer32"), "/new/libthing.so");
    EXPECT_EQ(Text(std::string(kClassKey) + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Text("Sample.Thing.1\\CLSID"), "{11111111-2222-3333-4444-555555555555}");
}

TEST(RegistrarScript, UnregisteringKeepsNoRemoveKeysAndWhatOthersPutBelow) {
    test::TempRegistry registry;
    ASSERT_TRUE(RegisterScript(Parsed().roots));
    // A neighbour of the class key, as another server would have registered it. Removing CLSID as
    // a whole would take it along.
    reg::Key::Create(reg::Root::ClassesRoot, "CLSID\\{other-server}");
    // Sample.Thing.1 has no mark and would normally be removed. This foreign subkey is what keeps
    // it, while the script's own CLSID subkey below it still goes.
    reg::Key::Create(reg::Root::ClassesRoot, "Sample.Thing.1\\Shell");
    UnregisterScript(Parsed().roots);
    EXPECT_FALSE(Exists(kClassKey));
    EXPECT_TRUE(Exists("CLSID\\{other-server}"));
    EXPECT_FALSE(Exists("Sample.Thing.1\\CLSID"));
    EXPECT_TRUE(Exists("Sample.Thing.1\\Shell")) << "a key with foreign subkeys stays";
    UnregisterScript(Parsed().roots);  // keys already gone are passed over
    EXPECT_TRUE(Exists("CLSID"));
}

}  // namespace
}  // namespace revovu::com
