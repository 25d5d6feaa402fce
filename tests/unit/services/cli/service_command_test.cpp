// revovu service add, edit, remove, list, show and default: what they leave in the registry,
// what they refuse and how they answer a script.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/timing.h"
#include "run_program.h"
#include "services/service_key.h"
#include "services/service_list.h"
#include "temp_registry.h"

namespace revovu {
namespace {

// "Zürich" as the command line gives it and as the registry keeps it.
constexpr const char* kZurichArg = "Z\xC3\xBCrich";
// A universal character name in a plain literal is encoded in the execution character set, so this
// differs from the UTF-8 bytes above as long as the build selects Windows-1252 for it.
constexpr const char* kZurich = "Z\u00FCrich";

// The program runs as a process of its own and the tests then read the registry from this one, so
// what they compare is what was really stored. The registry is shared by the runs of one test, and
// later commands build on what earlier ones left.
class ServiceCommand : public ::testing::Test {
  protected:
    // Takes the arguments from the subcommand on and puts the program file and "service" in front.
    // The vector is passed by value because it is extended here.
    static test::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {REVOVU_CLI_FILE, "service"});
        return test::RunProgram(args, std::chrono::seconds(20));
    }
    // The ports form one text in which each name ends with "|", as in
    // "/dev/ttyUSB0|/dev/ttyUSB1|".
    static void ConfigurePorts(const std::string& ports) {
        reg::Key::Create(reg::Root::LocalMachine, kComponentKey)->WriteString("Ports", ports);
    }
    // Loads anew on each call, so nothing from before the last command is kept. The result of
    // LoadAll is ignored: without the services key it fails and leaves the list empty, which is
    // the right picture of a registry with no profiles.
    static CServiceList Stored() {
        CServiceList list;
        list.LoadAll();
        return list;
    }
    // The name is given in internal text and in its exact case. A missing profile is reported as a
    // failure and a default CService is returned, so the comparisons that follow still run.
    static CService StoredProfile(const std::string& name) {
        CService profile;
        EXPECT_TRUE(Stored().Find(name, profile)) << name;
        return profile;
    }

    test::TempRegistry registry_;
};

TEST_F(ServiceCommand, AddStoresTheFieldsAsTheServiceSheetDoes) {
    // No --port is given below, so the command has to fall back on the first entry of this list.
    ConfigurePorts("/dev/ttyUSB0|/dev/ttyUSB1|");
    auto result =
        Run({"add", kZurichArg, "--country-code", "Switzerland (41)", "--prefix", "79", "--smsc",
             "+41794999000", "--splitting", "--enumerate", "--resend", "20", "--add-before",
             "\xC3\x84: ", "--notifications-only", "--default-options", "6"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    CService expected;
    expected.name = kZurich;
    expected.port = "/dev/ttyUSB0";  // the first configured port
    expected.countryCode = "41";     // only the digits
    expected.prefix = "79";
    expected.smsc = "+41794999000";
    expected.splitting = expected.enumerateSplitting = true;
    expected.resendAttempts = 20;
    expected.addBeforeMessage = "\u00C4: ";
    expected.useNotificationString = true;
    expected.defaultOptions = 6;
    expected.alphabet = pdu::Alphabet::kAuto;  // what a new profile gets
    EXPECT_EQ(StoredProfile(kZurich), expected);
}

// A new profile lets every text travel and says so; the profiles stored before the choice
// keep the fixed table.
TEST_F(ServiceCommand, AlphabetOfNewEditedAndOlderProfiles) {
    ConfigurePorts("COM2|");
    auto added = Run({"add", "Office", "--port", "COM2"});
    ASSERT_EQ(added.exitCode, 0) << added.output;
    EXPECT_NE(added.output.find("alphabet auto"), std::string::npos) << added.output;
    EXPECT_EQ(StoredProfile("Office").alphabet, pdu::Alphabet::kAuto);

    auto chosen = Run({"add", "Plain", "--port", "COM2", "--alphabet", "default"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.output;
    // A choice made on the command line is stored without comment; the notice checked above came
    // from an add that left the alphabet open.
    EXPECT_EQ(chosen.output, "");
    EXPECT_EQ(StoredProfile("Plain").alphabet, pdu::Alphabet::kDefault);

    ASSERT_EQ(Run({"edit", "Office", "--alphabet", "extended"}).exitCode, 0);
    EXPECT_EQ(StoredProfile("Office").alphabet, pdu::Alphabet::kExtended);
    // Editing another field must carry the stored alphabet over and not fall back to what a new
    // profile gets.
    ASSERT_EQ(Run({"edit", "Office", "--resend", "1"}).exitCode, 0);
    EXPECT_EQ(StoredProfile("Office").alphabet, pdu::Alphabet::kExtended) << "kept";

    // Written straight to the registry because an add through the command would store an alphabet.
    // The component type 1 is what makes the list accept the subkey as a profile.
    auto older = reg::Key::Create(reg::Root::LocalMachine, ServiceKeyPath("Older"));
    older->WriteNumber("Component Type", 1);
    older->WriteString("Port", "COM4");
    auto services = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
    // This replaces the whole value, so the two profiles added earlier have to be named again.
    // Their order here is the order of the JSON array below.
    services->WriteString("Services", "Office|Plain|Older|");

    const auto list = nlohmann::json::parse(Run({"list", "--json"}).output);
    ASSERT_EQ(list["services"].size(), 3u);
    EXPECT_EQ(list["services"][0]["alphabet"], "extended");
    EXPECT_EQ(list["services"][1]["alphabet"], "default");
    EXPECT_EQ(list["services"][2]["alphabet"], "default");
    const std::string shown = Run({"show", "Office"}).output;
    // The label is padded to a column of 21 characters: "Alphabet:" has 9, which leaves 12 spaces
    // before the value.
    EXPECT_NE(shown.find("Alphabet:" + std::string(12, ' ') + "extended\n"), std::string::npos)
        << shown;
}

// New profiles concatenate unless their parts are to be numbered; the profiles stored before
// the value existed do not.
TEST_F(ServiceCommand, ConcatenateOfNewEditedAndOlderProfiles) {
    ConfigurePorts("COM2|");
    struct Case {
        std::vector<std::string> args;
        const char* profile;
        bool concatenates;
    };
    // The order matters, since the edits work on profiles that earlier rows added. Splitting alone
    // leaves concatenation on, while --enumerate or --nbs turns it off for a new profile. For
    // Numbered, the last row has to switch the numbering off in the same command that switches
    // concatenation on, because the two exclude each other.
    const Case cases[] = {
        {{"add", "Plain", "--port", "COM2", "--splitting"}, "Plain", true},
        {{"add", "Numbered", "--port", "COM2", "--splitting", "--enumerate"}, "Numbered", false},
        {{"add", "Sockets", "--port", "COM2", "--splitting", "--nbs"}, "Sockets", false},
        {{"add", "Unnumbered", "--port", "COM2", "--no-enumerate"}, "Unnumbered", true},
        {{"add", "Separate", "--port", "COM2", "--no-concatenate"}, "Separate", false},
        {{"edit", "Plain", "--no-concatenate"}, "Plain", false},
        {{"edit", "Separate", "--concatenate"}, "Separate", true},
        {{"edit", "Numbered", "--no-enumerate", "--concatenate"}, "Numbered", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        auto result = Run(c.args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(StoredProfile(c.profile).concatenate, c.concatenates);
    }
    EXPECT_FALSE(StoredProfile("Numbered").enumerateSplitting);

    // This subkey has a type but no value for concatenation, so the answer expected below is what
    // loading supplies for a missing value.
    auto older = reg::Key::Create(reg::Root::LocalMachine, ServiceKeyPath("Older"));
    older->WriteNumber("Component Type", 1);
    auto services = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
    std::string names;
    services->ReadString("Services", names);
    // The stored text ends with "|", so the new name can simply be appended. It becomes the last
    // entry, while Plain, which was added first and edited in place, is still the first.
    services->WriteString("Services", names + "Older|");
    const auto list = nlohmann::json::parse(Run({"list", "--json"}).output);
    EXPECT_EQ(list["services"].back()["name"], "Older");
    EXPECT_EQ(list["services"].back()["concatenate"], false);
    EXPECT_EQ(list["services"].front()["concatenate"], false);  // Plain, edited
    const std::string shown = Run({"show", "Separate"}).output;
    // "Concatenate:" has 12 characters, so 9 spaces reach the same column 21 as in the alphabet
    // test.
    EXPECT_NE(shown.find("Concatenate:" + std::string(9, ' ') + "Yes\n"), std::string::npos)
        << shown;
}

// The outbox sends a service whose port is not configured through another port: the command
// says so, and stores the service as asked.
TEST_F(ServiceCommand, APortThatIsNotConfiguredIsWarnedOf) {
    ConfigurePorts("/dev/ttyUSB0|");
    const std::string warning = "warning: the port /dev/ttyUSB7 is not configured";
    struct Case {
        std::vector<std::string> args;
        bool warns;
    };
    // The warning depends on the port being named in the command and not on the stored state: the
    // third row edits a profile whose port is still not configured, yet stays silent. It is no
    // refusal either, so the exit code is 0 in each row.
    const Case cases[] = {
        {{"add", "Office", "--port", "/dev/ttyUSB0"}, false},
        {{"add", "Alerts", "--port", "/dev/ttyUSB7"}, true},
        {{"edit", "Alerts", "--resend", "2"}, false},  // the port stays as it was
        {{"edit", "Office", "--port", "/dev/ttyUSB7"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        auto result = Run(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.find(warning) != std::string::npos, c.warns) << result.output;
    }
    EXPECT_EQ(StoredProfile("Alerts").port, "/dev/ttyUSB7");
    EXPECT_EQ(StoredProfile("Office").port, "/dev/ttyUSB7");
}

TEST_F(ServiceCommand, RefusalsLeaveTheRegistryAsItWas) {
    // This is the one profile the refusals have to leave alone. It has no centre number and
    // concatenates as new profiles do, and some of the rows below depend on that.
    ASSERT_EQ(Run({"add", "Office", "--port", "COM2"}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // Exit code 1 answers a request that does not fit what is stored: a taken or unknown name, or
    // no port given and none configured. Exit code 2 answers arguments that are unacceptable in
    // themselves or together. The length rows are one past the limit their message names, such as
    // 257 characters against 256. The edit with --nbs fails because Office already concatenates,
    // whereas an add with --nbs turns concatenation off. Names are taken regardless of case when
    // adding, but show finds them by exact case.
    const Case cases[] = {
        {{"add", "Alerts"}, 1, "There is no port specified."},
        {{"add", "Office", "--port", "COM3"}, 1, "The service name already exists."},
        {{"add", "OFFICE", "--port", "COM3"}, 1, "The service name already exists."},
        {{"add", "", "--port", "COM3"}, 2, "You must enter a name for the service."},
        {{"add", "..\\Parvela Velto Component", "--port", "COM3"}, 2, "cannot hold"},
        {{"add", "A|B", "--port", "COM3"}, 2, "cannot hold"},
        {{"add", std::string(257, 'n'), "--port", "COM3"}, 2, "at most 256"},
        {{"add", "Alerts", "--port", std::string(101, 'p')}, 2, "--port: at most 100"},
        {{"add", "Alerts", "--port", "COM3", "--add-before", std::string(161, 'a')},
         2,
         "--add-before: at most 160"},
        {{"add", "Alerts", "--port", "COM3", "--resend", "21"}, 2, "--resend"},
        {{"add", "Alerts", "--port", "COM3", "--prefix", "+171"}, 2, "--prefix: digits only"},
        {{"add", "Alerts", "--port", "COM3", "--default-options", "-2"}, 2, "--default-options"},
        {{"add", "Alerts", "--port", "COM3", "--alphabet", "utf8"}, 2, "--alphabet"},
        {{"edit", "Office", "--alphabet", "2"}, 2, "--alphabet"},
        {{"add", "Alerts", "--port", "COM3", "--concatenate", "--enumerate"},
         2,
         "--concatenate cannot go with --enumerate or --nbs"},
        {{"edit", "Office", "--nbs"}, 2, "--concatenate cannot go with"},
        // A centre the library would not send: refused where it is typed.
        {{"add", "Alerts", "--port", "COM3", "--smsc", "+49 171 O76"}, 2, "--smsc: not a number"},
        {{"add", "Alerts", "--port", "COM3", "--smsc", "+49\"\rAT+CMGD=1,4"}, 2, "--smsc"},
        {{"add", "Alerts", "--port", "COM3", "--smsc", "+49\b\b\b0"}, 2, "--smsc"},
        {{"edit", "Office", "--smsc", "4917+1"}, 2, "--smsc: not a number"},
        {{"edit", "Nobody", "--port", "COM3"}, 1, "no service named \"Nobody\""},
        {{"edit", "Office", "--name", ""}, 2, "You must enter a name for the service."},
        {{"show", "office"}, 1, "no service named"},
        {{"default", "Nobody"}, 1, "no service named"},
        {{"default", "Office", "--clear"}, 2, "excludes"},
        {{"frobnicate"}, 2, ""},
        {{}, 2, "A subcommand is required"},
    };
    for (const Case& c : cases) {
        auto result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        // One newline means one line of output, so a script that reads the message gets it whole
        // and without a usage text after it.
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    }
    // Checked once after all rows, so a refusal that wrote anything to the list, to the port or
    // centre of Office, or to the default name would show here.
    CServiceList stored = Stored();
    EXPECT_EQ(stored.NamesText(), "Office|");
    EXPECT_EQ(StoredProfile("Office").port, "COM2");
    EXPECT_EQ(StoredProfile("Office").smsc, "");
    EXPECT_EQ(stored.defaultName(), "");
}

TEST_F(ServiceCommand, EditChangesOnlyWhatIsGiven) {
    ASSERT_EQ(Run({"add", "Office", "--port", "COM2", "--smsc", "+4917", "--splitting",
                   "--optimize", "--resend", "2"})
                  .exitCode,
              0);
    // The 0 for --resend is a value like any other and must replace the stored 2; it may not be
    // taken for an option that was left out. The port and --optimize are not mentioned and have to
    // survive.
    auto result = Run({"edit", "Office", "--no-splitting", "--resend", "0", "--prefix", "171",
                       "--smsc", "+49 (171) 07-60"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    CService office = StoredProfile("Office");
    EXPECT_EQ(office.port, "COM2");
    EXPECT_EQ(office.smsc, "+49 (171) 07-60") << "kept as typed";
    EXPECT_FALSE(office.splitting);
    EXPECT_TRUE(office.optimizeSplitting);  // kept while splitting is off, as the sheet keeps it
    EXPECT_EQ(office.resendAttempts, 0);
    EXPECT_EQ(office.prefix, "171");
}

TEST_F(ServiceCommand, RenameCarriesTheDefaultAndRemoveClearsIt) {
    ASSERT_EQ(Run({"add", "Office", "--port", "COM2"}).exitCode, 0);
    ASSERT_EQ(Run({"add", "Alerts", "--port", "COM3"}).exitCode, 0);
    ASSERT_EQ(Run({"default", "Office"}).exitCode, 0);
    // Alerts exists, so the rename is refused with 1, and Office must still be there for the next
    // command.
    EXPECT_EQ(Run({"edit", "Office", "--name", "Alerts"}).exitCode, 1);
    ASSERT_EQ(Run({"edit", "Office", "--name", "Main"}).exitCode, 0);
    // A rename drops the old entry and appends the new name, so "Office|Alerts|" becomes
    // "Alerts|Main|". The default named Office and has to follow to Main, or it would point to a
    // profile that is gone.
    EXPECT_EQ(Stored().NamesText(), "Alerts|Main|");
    EXPECT_EQ(Stored().defaultName(), "Main");
    EXPECT_EQ(Run({"default"}).output, "Main\n");

    auto result = Run({"remove", "Nobody", "Main"});
    EXPECT_EQ(result.exitCode, 1);  // one name was unknown; the other was still removed
    EXPECT_EQ(Stored().NamesText(), "Alerts|");
    // CServiceList::Delete leaves the default name in place, so clearing it is the work of the
    // remove command.
    EXPECT_EQ(Stored().defaultName(), "");
}

TEST_F(ServiceCommand, ListAndShowAnswerScriptsInJson) {
    ASSERT_EQ(
        Run({"add", kZurichArg, "--port", "COM2", "--country-code", "41", "--splitting", "--nbs"})
            .exitCode,
        0);
    ASSERT_EQ(Run({"add", "Office", "--port", "COM3"}).exitCode, 0);
    ASSERT_EQ(Run({"default", kZurichArg}).exitCode, 0);

    auto listed = Run({"list", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    const auto list = nlohmann::json::parse(listed.output);
    // JSON carries the names in UTF-8, so they equal the bytes given on the command line and not
    // the internal text.
    EXPECT_EQ(list["default"], kZurichArg);
    ASSERT_EQ(list["services"].size(), 2u);
    EXPECT_EQ(list["services"][0]["name"], kZurichArg);
    EXPECT_EQ(list["services"][0]["default"], true);
    EXPECT_EQ(list["services"][1]["name"], "Office");
    EXPECT_EQ(list["services"][1]["default"], false);

    auto shown = Run({"show", kZurichArg, "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    const auto zurich = nlohmann::json::parse(shown.output);
    // Both commands must describe a profile with the same object, including its "default" member,
    // so a script can use one reader for either.
    EXPECT_EQ(zurich, list["services"][0]);
    // The fields are the message type, country code and prefix joined by ";", the port, an empty
    // field and a number for the splitting options. Splitting counts 1 there. The --nbs choice
    // adds nothing to that number and is reported as nbs_splitting.
    EXPECT_EQ(zurich["properties"], "SMS|41;|COM2||1");
    EXPECT_EQ(zurich["nbs_splitting"], true);
    EXPECT_EQ(zurich["resend_attempts"], 0);

    auto table = Run({"list"});
    // Both names are 6 characters long, but the one with the umlaut takes 7 bytes in UTF-8. Two
    // spaces after either name therefore show that the column is measured in characters; a width
    // counted in bytes would put three spaces after Office.
    EXPECT_NE(table.output.find("Office  COM3"), std::string::npos) << table.output;
    EXPECT_NE(table.output.find(std::string(kZurichArg) + "  COM2"), std::string::npos)
        << table.output;
}

}  // namespace
}  // namespace revovu
