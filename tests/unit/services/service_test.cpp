// One profile in the registry: the sixteen values, the type requirement, what a load does
// with missing, over-long and hostile values, and the properties text.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "service_registry.h"
#include "services/service.h"

namespace revovu {
namespace {

using ServiceProfile = test::ServiceRegistry;

// A profile with most fields moved off the defaults, so that a value lost in saving or loading
// shows when the whole objects are compared.
CService Office() {
    CService s;
    s.name = "Office";
    s.port = "/dev/ttyUSB2";
    s.smsc = "+491710760000";
    s.countryCode = "49";
    s.prefix = "171";
    s.splitting = true;
    // Stays false between flags that are true, so a mix-up with one of its neighbours would be
    // noticed.
    s.optimizeSplitting = false;
    s.enumerateSplitting = true;
    s.nbsSplitting = true;
    s.resendAttempts = 3;
    s.addBeforeMessage = "From the office: ";
    s.useNotificationString = true;
    s.defaultOptions = 6;
    s.alphabet = pdu::Alphabet::kExtended;
    s.concatenate = true;
    return s;
}

TEST_F(ServiceProfile, SaveWritesSixteenTypedValuesThatLoadBack) {
    const CService office = Office();
    ASSERT_TRUE(office.Save());
    auto key = reg::Key::Open(reg::Root::LocalMachine, ServiceKeyPath("Office"));
    ASSERT_TRUE(key);
    // These six strings and the ten numbers below make up the sixteen values.
    const char* strings[] = {"Name", "Port", "SMSC", "Countrycode", "Prefix", "Add Before Message"};
    for (const char* name : strings) {
        auto value = key->ReadValue(name);
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->type, reg::kTypeString) << name;
        // The stored data includes the terminating zero, so the last byte is checked and not only
        // the type.
        EXPECT_EQ(value->data.back(), '\0') << name;
    }
    const char* numbers[] = {
        "Component Type", "Splitting",       "Optimize Splitting",      "Enumerate Splitting",
        "NBS Splitting",  "Resend Attempts", "Use Notification String", "Default Options",
        "Alphabet",       "Concatenate"};
    for (const char* name : numbers) {
        auto value = key->ReadValue(name);
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->type, reg::kTypeDword) << name;
        // The flags take a full four bytes too, just like the counts.
        EXPECT_EQ(value->data.size(), 4u) << name;
    }
    CService loaded;
    ASSERT_TRUE(loaded.Load("Office", true));
    EXPECT_EQ(loaded, office);
}

// With the requirement only type 1 loads: a missing type and type 2 are both refused. Without it
// the type is not looked at, so a missing one and even 7 load.
TEST_F(ServiceProfile, TypeRequirementDecidesWhetherASubkeyIsAProfile) {
    struct Case {
        const char* name;
        // Empty means that no "Component Type" value is written at all, which is a different case
        // from a wrong number.
        std::optional<uint32_t> type;
        bool requireType;
        bool loads;
    };
    const Case cases[] = {
        {"typed", 1, true, true},
        {"untyped", std::nullopt, true, false},
        {"other_kind", 2, true, false},
        {"older_untyped", std::nullopt, false, true},
        {"older_other_kind", 7, false, true},
    };
    for (const Case& c : cases) {
        WriteProfileKey(c.name, c.type);
        CService profile;
        EXPECT_EQ(profile.Load(c.name, c.requireType), c.loads) << c.name;
    }
    CService missing;
    EXPECT_FALSE(missing.Load("no_such_subkey", false));
    // A failed load must not leave an empty subkey behind, since that would look like a profile to
    // a load without the type requirement.
    EXPECT_FALSE(SubkeyExists("no_such_subkey"));
}

TEST_F(ServiceProfile, LoadingAnOlderProfileRewritesItInTheCurrentForm) {
    // The helper writes only the name and the port here, and the returned key adds the resend
    // attempts. Everything else, the type included, is missing before the load.
    WriteProfileKey("Old", std::nullopt, "COM3").WriteNumber("Resend Attempts", 2);
    CService old;
    ASSERT_TRUE(old.Load("Old", false));
    auto key = reg::Key::Open(reg::Root::LocalMachine, ServiceKeyPath("Old"));
    uint32_t number = 0;
    ASSERT_TRUE(key->ReadNumber("Component Type", number));
    EXPECT_EQ(number, 1u);
    // The variable still holds 1 from the read above, so the 0 expected next can only come from
    // the registry.
    ASSERT_TRUE(key->ReadNumber("Splitting", number));  // written although it was missing
    EXPECT_EQ(number, 0u);
    CService again;
    // Requiring the type now succeeds only because the first load wrote type 1 into the subkey.
    ASSERT_TRUE(again.Load("Old", true));
    EXPECT_EQ(again.port, "COM3");
    EXPECT_EQ(again.resendAttempts, 2);
}

TEST_F(ServiceProfile, MissingAndOverlongValuesLeaveTheDefaults) {
    // The key is made directly because WriteProfileKey would also write "Name" and "Port", and
    // this test needs the name to be missing.
    auto key = reg::Key::Create(reg::Root::LocalMachine, ServiceKeyPath("Bare"));
    key->WriteNumber("Component Type", 1);
    key->WriteString("SMSC", std::string(1024, '1'));  // needs 1025 bytes: not read
    key->WriteString("Port", std::string(1023, 'P'));  // just fits
    CService bare;
    ASSERT_TRUE(bare.Load("Bare", true));
    // Starts from a fresh profile, so each field not set below, the over-long SMSC included, has
    // to equal its default.
    CService expected;
    expected.name = "Bare";  // without a "Name" value the subkey names the profile
    expected.port = std::string(1023, 'P');
    EXPECT_EQ(bare, expected);
}

// Profiles stored before there was a choice have no "Alphabet": they keep the fixed table, as
// does a number that names no alphabet.
TEST_F(ServiceProfile, AlphabetValueAsStored) {
    struct Case {
        const char* subkey;
        std::optional<uint32_t> stored;
        pdu::Alphabet alphabet;
    };
    const Case cases[] = {
        {"Absent", std::nullopt, pdu::Alphabet::kDefault},
        {"Zero", 0, pdu::Alphabet::kDefault},
        {"One", 1, pdu::Alphabet::kExtended},
        {"Two", 2, pdu::Alphabet::kAuto},
        {"Three", 3, pdu::Alphabet::kDefault},
        {"Huge", 0xFFFFFFFF, pdu::Alphabet::kDefault},
    };
    for (const Case& c : cases) {
        // Type 1 is written so that the load below, which requires it, can fail only because of
        // the alphabet. An unknown number must not make it fail either.
        reg::Key key = WriteProfileKey(c.subkey, 1);
        if (c.stored) {
            key.WriteNumber("Alphabet", *c.stored);
        }
        CService profile;
        ASSERT_TRUE(profile.Load(c.subkey, true)) << c.subkey;
        EXPECT_EQ(profile.alphabet, c.alphabet) << c.subkey;
    }
}

// The loaded name comes from the "Name" value and later decides which key is saved or deleted. A
// backslash in it could therefore lead to a key outside the services, and such a profile is
// refused as a whole.
TEST_F(ServiceProfile, NameValueRenamesTheProfileUnlessItCouldReachAnotherKey) {
    struct Case {
        const char* subkey;
        std::string nameValue;
        bool loads;
        // Stays empty when the load is refused: the rejected name must not be left in the object.
        std::string name;
    };
    const Case cases[] = {
        {"Sub", "Renamed", true, "Renamed"},
        {"Slash", "..\\Parvela Velto Component", false, ""},
        {"Bar", "a|b", false, ""},
        {"Empty", "", false, ""},
    };
    for (const Case& c : cases) {
        // Replaces the name the helper has just written. An empty value is refused, whereas a
        // missing one falls back to the name of the subkey.
        WriteProfileKey(c.subkey, 1).WriteString("Name", c.nameValue);
        CService profile;
        EXPECT_EQ(profile.Load(c.subkey, true), c.loads) << c.subkey;
        EXPECT_EQ(profile.name, c.name) << c.subkey;
    }
}

TEST_F(ServiceProfile, NamesThatWouldLeaveTheServicesKeyAreNeverWritten) {
    // The last name needs 1025 bytes with its terminating zero, one more than a load reads back.
    const std::string names[] = {"", "A\\B", "..\\X", "A|B", std::string(1024, 'n')};
    for (const std::string& name : names) {
        CService profile;
        profile.name = name;
        EXPECT_FALSE(profile.Save()) << name;
        EXPECT_FALSE(profile.DeleteKey()) << name;
    }
    // Not even the parent key may appear, so the names have to be checked before anything is
    // created.
    EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine, kServicesKey));
}

TEST_F(ServiceProfile, DeleteKeyReportsWhetherTheRegistryDeletedIt) {
    CService office = Office();
    // Nothing is saved yet, so a valid name alone is not enough for success.
    EXPECT_FALSE(office.DeleteKey());
    ASSERT_TRUE(office.Save());
    EXPECT_TRUE(office.DeleteKey());
    EXPECT_FALSE(SubkeyExists("Office"));
}

// The text is "SMS", country code and prefix joined by a semicolon, port, SMSC and a sum,
// separated by bars. Enumerating adds 4, and the other two flags make 3 together, so all three
// give 7. No registry is needed here.
TEST(ServiceProperties, TextLayoutAndTheSplittingSum) {
    struct Case {
        const char* what;
        CService service;
        const char* text;
    };
    // Applies the change to a default profile and returns it, so each case names just the fields
    // that matter to it.
    auto with = [](auto change) {
        CService s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"defaults", CService{}, "SMS|;|||0"},
        {"documented example", with([](CService& s) {
             s.countryCode = "49", s.prefix = "171", s.port = "COM2";
             s.splitting = s.optimizeSplitting = true;
         }),
         "SMS|49;171|COM2||3"},
        {"enumerate alone", with([](CService& s) { s.enumerateSplitting = true; }), "SMS|;|||4"},
        {"what the text leaves out", with([](CService& s) {
             // Of these fields only the SMSC appears in the text. NBS splitting does not count
             // towards the sum, which stays 0.
             s.smsc = "+4917", s.nbsSplitting = true, s.resendAttempts = 5;
             s.addBeforeMessage = "x", s.useNotificationString = true, s.defaultOptions = 2;
             s.alphabet = pdu::Alphabet::kAuto;
         }),
         "SMS|;||+4917|0"},
        {"all three",
         with([](CService& s) { s.splitting = s.optimizeSplitting = s.enumerateSplitting = true; }),
         "SMS|;|||7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.service.PropertiesText(), c.text) << c.what;
    }
}

}  // namespace
}  // namespace revovu
