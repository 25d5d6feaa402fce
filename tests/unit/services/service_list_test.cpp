// The list of profiles: loading from "Services" and the older "Velto Services", the default
// name, and add, modify and delete kept in step with the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "service_registry.h"
#include "services/service_list.h"

namespace revovu {
namespace {

// Checks CServiceList against the registry it writes through to. A test prepares subkeys and list
// texts directly or through the list itself, runs an operation, and then looks at the raw text in
// "Services" or at a second list loaded by Reloaded. Both views matter: the raw text also holds
// names that do not load, and the fresh list proves that a change survives the object that made
// it.
class ServiceList : public test::ServiceRegistry {
  protected:
    static CService Profile(const std::string& name, const std::string& port = "COM1") {
        CService s;
        s.name = name;
        s.port = port;
        return s;
    }
    static std::vector<std::string> Names(const CServiceList& list) {
        std::vector<std::string> names;
        for (const CService& p : list.profiles()) {
            names.push_back(p.name);
        }
        return names;
    }
    // What the next start would see.
    static CServiceList Reloaded() {
        CServiceList list;
        // LoadAll fails when the services key is missing, so a test must have created that key
        // before it reloads.
        EXPECT_TRUE(list.LoadAll());
        return list;
    }
};

TEST_F(ServiceList, WithoutTheKeyTheListIsEmptyAndLoadFails) {
    CServiceList list;
    EXPECT_FALSE(list.LoadAll());
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.NamesText(), "");
    EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine, kServicesKey));  // not created
}

TEST_F(ServiceList, LoadTakesTheNamesOfServicesThatAreProfiles) {
    struct Case {
        const char* what;
        const char* services;
        std::vector<std::string> names;
    };
    // The rows share the four subkeys written below. A name loads when it is closed by "|", has a
    // subkey and that subkey has component type 1, so "A|B" yields A alone, and Untyped and Other
    // are passed over. A repeated name loads once, at its first place.
    const Case cases[] = {
        {"no Services value", nullptr, {}},
        {"empty", "", {}},
        {"two", "A|B|", {"A", "B"}},
        {"no final separator", "A|B", {"A"}},
        {"twice", "A|B|A|", {"A", "B"}},
        {"no type", "A|Untyped|B|", {"A", "B"}},
        {"other kind", "Other|A|", {"A"}},
        {"no subkey", "Gone|A|", {"A"}},
        {"path in a name", "A\\..\\B|A|", {"A"}},
        {"exact case", "A|a|", {"A"}},  // the registry keeps one subkey for both spellings
    };
    WriteProfileKey("A", 1);
    WriteProfileKey("B", 1);
    WriteProfileKey("Untyped", std::nullopt);
    WriteProfileKey("Other", 2);
    for (const Case& c : cases) {
        reg::Key key = ServicesKey();
        // Clears what the previous row wrote, so that the row without a value really runs without
        // one.
        key.DeleteValue("Services");
        if (c.services) {
            key.WriteString("Services", c.services);
        }
        EXPECT_EQ(Names(Reloaded()), c.names) << c.what;
    }
}

TEST_F(ServiceList, ReloadForgetsWhatTheRegistryNoLongerHolds) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("A")));
    ASSERT_TRUE(list.SetDefault("A"));
    ServicesKey().DeleteValue("Services");
    ServicesKey().DeleteValue("Default Service");
    // The key itself is still there, so loading succeeds with nothing in it. The profile and the
    // default held in memory must both go, or a reload would show stale data.
    ASSERT_TRUE(list.LoadAll());
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.defaultName(), "");
}

TEST_F(ServiceList, OlderListIsConvertedOnceAndLoadsAgainNextTime) {
    // A profile of the older kind has no component type. Conversion has to write type 1 as well as
    // move the name, since the next load goes through "Services" and would pass over a subkey
    // without it.
    WriteProfileKey("Old", std::nullopt, "COM4");
    WriteList("Velto Services", "Old|");
    CServiceList first;
    ASSERT_TRUE(first.LoadAll());
    EXPECT_EQ(Names(first), std::vector<std::string>{"Old"});
    EXPECT_FALSE(ReadList("Velto Services"));
    EXPECT_EQ(ReadList("Services"), "Old|");
    uint32_t type = 0;
    ASSERT_TRUE(reg::Key::Open(reg::Root::LocalMachine, ServiceKeyPath("Old"))
                    ->ReadNumber("Component Type", type));
    EXPECT_EQ(type, 1u);

    CServiceList next = Reloaded();
    CService old;
    ASSERT_TRUE(next.Find("Old", old));
    EXPECT_EQ(old.port, "COM4");
    EXPECT_EQ(ReadList("Services"), "Old|");
}

TEST_F(ServiceList, NameInBothListsLoadsOnceAndIsListedOnce) {
    WriteProfileKey("A", 1);
    WriteProfileKey("Old", std::nullopt);
    WriteList("Services", "A|");
    // A is already in "Services", Missing has no subkey, and the last Old repeats a name and lacks
    // its separator. That leaves one name to convert.
    WriteList("Velto Services", "A|Old|Missing|Old");
    CServiceList list = Reloaded();
    // The converted profile comes first in the load that converts it. It is appended to the stored
    // list, however, so the following load has the order A, Old.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Old", "A"}));
    EXPECT_EQ(ReadList("Services"), "A|Old|");
    EXPECT_EQ(Names(Reloaded()), (std::vector<std::string>{"A", "Old"}));
}

TEST_F(ServiceList, DefaultNameIsReadAtLoadAndWrittenBySetDefault) {
    CServiceList list;
    ASSERT_TRUE(list.SetDefault("Office"));  // creates the key where missing
    EXPECT_EQ(list.defaultName(), "Office");
    EXPECT_EQ(Reloaded().defaultName(), "Office");
    ASSERT_TRUE(list.SetDefault(""));
    EXPECT_EQ(Reloaded().defaultName(), "");
    // A refused name must leave the stored default as it was, here the empty one written just
    // before.
    EXPECT_FALSE(list.SetDefault(std::string(1024, 'd')));  // could not be read back
    EXPECT_EQ(Reloaded().defaultName(), "");
}

TEST_F(ServiceList, FindCopiesAndComparesExactly) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("Office", "COM2")));
    CService found;
    EXPECT_FALSE(list.Find("office", found));
    EXPECT_FALSE(list.Find("Office ", found));
    EXPECT_EQ(found, CService{});  // untouched when not found
    ASSERT_TRUE(list.Find("Office", found));
    EXPECT_EQ(found.port, "COM2");
    found.port = "changed";
    CService again;
    list.Find("Office", again);
    EXPECT_EQ(again.port, "COM2");  // the caller got a copy
}

TEST_F(ServiceList, ExistsAlsoKnowsStoredNamesThatDidNotLoad) {
    WriteProfileKey("Untyped", std::nullopt);
    // Tail is not closed by "|" and so does not count as a stored name, while Untyped counts
    // although its subkey has no type. The comparison takes whole entries, so the beginning
    // "Untyp" finds nothing.
    WriteList("Services", "Untyped|Tail");
    CServiceList list = Reloaded();
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(list.Exists("Untyped"));
    EXPECT_FALSE(list.Exists("untyped"));
    EXPECT_FALSE(list.Exists("Tail"));
    EXPECT_FALSE(list.Exists("Untyp"));
    // The name is in nobody's loaded list, but adding it would write over a subkey that is already
    // there.
    EXPECT_FALSE(list.Add(Profile("Untyped")));
}

TEST_F(ServiceList, AddWritesTheSubkeyAndAppendsToServices) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("Office")));
    ASSERT_TRUE(list.Add(Profile("Alerts", "COM2")));
    EXPECT_EQ(list.NamesText(), "Office|Alerts|");
    EXPECT_EQ(ReadList("Services"), "Office|Alerts|");
    // The second Office differs in its port, so COM1 after the reload shows that the refusal came
    // before anything was written.
    EXPECT_FALSE(list.Add(Profile("Office", "COM9")));
    CServiceList next = Reloaded();
    EXPECT_EQ(next.NamesText(), "Office|Alerts|");
    CService office;
    ASSERT_TRUE(next.Find("Office", office));
    EXPECT_EQ(office.port, "COM1");
}

// An administrator's "Services" may lack its last "|": names appended to it stay names.
TEST_F(ServiceList, AddAndTheOlderListConversionCompleteAListWithoutItsLastSeparator) {
    WriteProfileKey("Y", 1);
    WriteProfileKey("Z", 1);
    WriteList("Services", "Y|Z");
    CServiceList list = Reloaded();
    // Z lacks its separator and did not load, yet it must be closed before W is appended. Plain
    // appending would give "Y|ZW|", which loses Z and lists a name that has no subkey.
    ASSERT_TRUE(list.Add(Profile("W")));
    EXPECT_EQ(ReadList("Services"), "Y|Z|W|");
    EXPECT_EQ(Names(Reloaded()), (std::vector<std::string>{"Y", "Z", "W"}));

    WriteProfileKey("Old", std::nullopt);
    WriteList("Services", "Y|Z");
    WriteList("Velto Services", "Old|");
    // Z is missing from this load although the conversion closes its entry in the same step; it
    // appears with the next load.
    EXPECT_EQ(Names(Reloaded()), (std::vector<std::string>{"Old", "Y"}));
    EXPECT_EQ(ReadList("Services"), "Y|Z|Old|");
    EXPECT_EQ(Names(Reloaded()), (std::vector<std::string>{"Y", "Z", "Old"}))
        << "the converted profile loads again";
}

TEST_F(ServiceList, AddRefusesNamesThatCannotBeAProfileOfTheirOwn) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("Office")));
    const std::string refused[] = {
        "",                                 // would write into the services key itself
        "..\\..\\Parvela Velto Component",  // would reach another key
        "A\\B",
        "A|B",                   // would add two names to "Services"
        std::string(1024, 'n'),  // could not be read back
        "office",                // the registry's subkey of Office
        "OFFICE",
    };
    // Subkeys are found regardless of case, so "office" would write COM9 into the subkey of Office
    // although the two names differ. The port read back below would reveal that.
    for (const std::string& name : refused) {
        EXPECT_FALSE(list.Add(Profile(name, "COM9"))) << name;
    }
    EXPECT_EQ(ReadList("Services"), "Office|");
    CService office;
    ASSERT_TRUE(Reloaded().Find("Office", office));
    EXPECT_EQ(office.port, "COM1");
    EXPECT_FALSE(
        reg::Key::Open(reg::Root::LocalMachine,
                       "Software\\Ostrevan Software Engineering\\Parvela Velto Component"));
}

TEST_F(ServiceList, AddRefusesWhatWouldOverflowTheStoredList) {
    // Nine names of 1023 characters and their separators fill 9216 bytes of the 10240-byte
    // buffer; a tenth would need 10241 with the terminating zero.
    CServiceList list;
    // The letters a to i give nine different names, each taking 1024 bytes with its separator.
    for (char c = 'a'; c < 'a' + 9; ++c) {
        ASSERT_TRUE(list.Add(Profile(std::string(1023, c)))) << c;
    }
    EXPECT_TRUE(list.Add(Profile(std::string(1022, 'y'))));  // exactly 10240 bytes
    // Frees the space again, so that the refusal that follows is due to the one extra character:
    // 9216 + 1024 + 1 is 10241.
    list.Delete(std::string(1022, 'y'));
    EXPECT_FALSE(list.Add(Profile(std::string(1023, 'z'))));
    // The refusal must not leave a subkey behind that no list entry names.
    EXPECT_FALSE(SubkeyExists(std::string(1023, 'z')));
    EXPECT_EQ(list.count(), 9u);
    EXPECT_EQ(Reloaded().count(), 9u);
}

TEST_F(ServiceList, ModifyUnderTheSameNameRewritesTheValues) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("Office")));
    CService changed = Profile("Office", "COM7");
    changed.resendAttempts = 4;
    ASSERT_TRUE(list.Modify("Office", changed));
    CService found;
    ASSERT_TRUE(Reloaded().Find("Office", found));
    // The whole profile is compared after a reload, so the changed values and the untouched ones
    // must both survive the way through the registry.
    EXPECT_EQ(found, changed);
    EXPECT_EQ(ReadList("Services"), "Office|");
}

TEST_F(ServiceList, RenameMovesTheSubkeyAndTheListEntry) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("X", "COM3")));
    ASSERT_TRUE(list.Add(Profile("Y")));
    CService z = Profile("Z", "COM3");
    z.smsc = "+4917";
    // The new name goes to the end of the list, so "X|Y|" becomes "Y|Z|". The old subkey has to go
    // too, or X would remain in the registry without an entry.
    ASSERT_TRUE(list.Modify("X", z));
    EXPECT_FALSE(SubkeyExists("X"));
    EXPECT_EQ(ReadList("Services"), "Y|Z|");
    CService found;
    ASSERT_TRUE(Reloaded().Find("Z", found));
    EXPECT_EQ(found, z);
}

TEST_F(ServiceList, RenameOntoAnotherNameIsRefusedAndChangesNothing) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("X", "COM3")));
    ASSERT_TRUE(list.Add(Profile("Y", "COM4")));
    // The lower-case spelling is refused as well, because it leads to the subkey of Y and would
    // overwrite that profile.
    for (const char* target : {"Y", "y"}) {
        EXPECT_FALSE(list.Modify("X", Profile(target, "COM9"))) << target;
    }
    // Modify needs an existing profile to start from and does not add one, so no subkey for New
    // may appear.
    EXPECT_FALSE(list.Modify("Nobody", Profile("New")));
    EXPECT_FALSE(list.Modify("X", Profile("A|B")));
    EXPECT_EQ(ReadList("Services"), "X|Y|");
    CServiceList next = Reloaded();
    CService x, y;
    ASSERT_TRUE(next.Find("X", x));
    ASSERT_TRUE(next.Find("Y", y));
    EXPECT_EQ(x.port, "COM3");
    EXPECT_EQ(y.port, "COM4");
    EXPECT_FALSE(SubkeyExists("New"));
}

TEST_F(ServiceList, RenameThatOnlyChangesLetterCaseKeepsTheProfile) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("office", "COM5")));
    // Both spellings lead to the same subkey. A rename that wrote the new name and then deleted
    // the old one would erase the profile it had just stored.
    ASSERT_TRUE(list.Modify("office", Profile("Office", "COM5")));
    EXPECT_EQ(ReadList("Services"), "Office|");
    CService found;
    ASSERT_TRUE(Reloaded().Find("Office", found));
    EXPECT_EQ(found.port, "COM5");
}

TEST_F(ServiceList, DeleteRemovesProfileSubkeyAndEveryListEntry) {
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("A")));
    ASSERT_TRUE(list.Add(Profile("AB")));
    // The stored text now names A twice, which Add would not have produced. Delete has to take out
    // both entries and compare them whole, so that AB stays.
    WriteList("Services", "A|AB|A|");
    ASSERT_TRUE(list.Delete("A"));
    EXPECT_EQ(list.NamesText(), "AB|");
    EXPECT_EQ(ReadList("Services"), "AB|");
    EXPECT_FALSE(SubkeyExists("A"));
    EXPECT_TRUE(SubkeyExists("AB"));
    EXPECT_FALSE(list.Delete("A"));
}

TEST_F(ServiceList, DeleteOfAnUnlistedNameStillCleansTheStoredList) {
    WriteProfileKey("Untyped", std::nullopt);
    WriteList("Services", "Untyped|");
    CServiceList list = Reloaded();
    // The result tells whether a loaded profile was deleted. It is false here, yet the entry is
    // still taken out of the stored text.
    EXPECT_FALSE(list.Delete("Untyped"));
    EXPECT_EQ(ReadList("Services"), "");
    CServiceList noKey;
    // With an empty registry in place, Delete has nothing to clean and must not create the
    // services key on its way.
    test::TempRegistry empty;
    EXPECT_FALSE(noKey.Delete("Untyped"));
    EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine, kServicesKey));
}

TEST_F(ServiceList, DeleteOfTheDefaultLeavesTheDefaultName) {
    // Submission then reports that the default service does not exist; the settings sheet
    // chooses another default.
    CServiceList list;
    ASSERT_TRUE(list.Add(Profile("Office")));
    ASSERT_TRUE(list.SetDefault("Office"));
    ASSERT_TRUE(list.Delete("Office"));
    EXPECT_EQ(list.defaultName(), "Office");
    CServiceList next = Reloaded();
    EXPECT_EQ(next.defaultName(), "Office");
    EXPECT_FALSE(next.Exists("Office"));
}

TEST_F(ServiceList, DeleteNeverCutsBackAListThatOutgrewTheReadBuffer) {
    std::string list, expected;
    // Builds a text of 13290 bytes, and beside it the same text without entry 7, which is 9 bytes
    // shorter.
    for (int i = 0; i < 1200; ++i) {
        const std::string item = "Service" + std::to_string(i) + "|";
        list += item;
        expected += i == 7 ? "" : item;
    }
    ASSERT_GT(list.size(), reg::kListBuffer);
    WriteList("Services", list);
    CServiceList services;
    // The list was not loaded, so the result is false while the stored text is still cleaned.
    // Rewriting it from a read cut off at the buffer size would lose the names at its end.
    EXPECT_FALSE(services.Delete("Service7"));
    auto key = reg::Key::Open(reg::Root::LocalMachine, kServicesKey);
    std::string stored;
    // The limit is passed explicitly because the text is longer than reg::kListBuffer.
    ASSERT_TRUE(key->ReadString("Services", stored, list.size() + 1));
    EXPECT_EQ(stored, expected);
}

}  // namespace
}  // namespace revovu
