// Every --json output of revovu in one style, command by command: each value a line of its own,
// snake_case keys, lists as arrays, null for what is not there, and times in ISO 8601 with
// their offset (the local zone's for the library's dates, a time stamp's own where it has one).
#include <stdlib.h>

#include "cli_fixture.h"
#include "scoped_time_zone.h"

namespace revovu::test {
namespace {

// Runs a table of commands and puts their output through two checks: ExpectStyle walks each parsed
// line for the common format, and the row's own function looks at the values in the first line.
// ParsedLines stands before both and turns stdout into JSON values. The rows share one simulator
// and one registry, prepared ahead of the table with a port, a service and a stored message, so a
// row that changes any of these affects the rows after it.
constexpr const char* kSender = "+491701112223";
// "Hallo äöü" from +4930111, stamped 2024-05-01 12:30:00 in a zone of 8 quarters.
constexpr const char* kDeliverPdu =
    "0791947101670000040791940311F100004250102103008009C8309BFD06EDF97E";
constexpr const char* kSubmitTpdu = "5100038121F300F5A70203AABB";  // 8-bit, no time stamp

// Each value that prints a time: null or ISO 8601 with the offset.
bool IsTimeKey(const std::string& key) {
    // The names are compared whole, so join_timeout and timezone_quarters are not taken for times.
    // A new key that prints a time has to be added here, or its format goes unchecked.
    return key == "time" || key == "timestamp";
}

// Recurses through arrays and objects and stops at plain values. The path in where grows by each
// key, as in "port show.init", so a failure names the place; array items keep the path of their
// array.
void ExpectStyle(const json& value, const std::string& where) {
    using ::testing::MatchesRegex;
    const auto snakeCase = MatchesRegex("[a-z][a-z0-9]*(_[a-z0-9]+)*");
    // The pattern has to match the whole text, so fractions of a second fail, and so does a "Z" in
    // place of +00:00.
    const auto isoWithOffset =
        MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}");
    if (value.is_array()) {
        for (const json& item : value) {
            ExpectStyle(item, where);
        }
        return;
    }
    if (!value.is_object()) {
        return;
    }
    for (const auto& [key, item] : value.items()) {
        EXPECT_THAT(key, snakeCase) << where;
        if (IsTimeKey(key) && !item.is_null()) {
            // Leaves this call before get would throw on a value that is no string. The remaining
            // keys of this object are then skipped, but the callers carry on.
            ASSERT_TRUE(item.is_string()) << where << ": " << key << " " << item;
            EXPECT_THAT(item.get<std::string>(), isoWithOffset) << where << ": " << key;
        }
        ExpectStyle(item, where + "." + key);
    }
}

// Every line of stdout is one JSON value.
std::vector<json> ParsedLines(const CliRun& run, const std::string& where) {
    std::vector<json> values;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        // The false makes a parse error return a discarded value instead of throwing. It is added
        // to the result all the same, so callers have to test for it. Indented JSON fails here
        // too, since its first line, a lone "{", is not a value.
        const json value = json::parse(line, nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << where << ": not one JSON value: " << line;
        values.push_back(value);
    }
    EXPECT_FALSE(values.empty()) << where << ": no output; stderr: " << run.err;
    return values;
}

struct Row {
    const char* what;
    Args args;
    int exitCode;
    // Gets the first line of output only. It may use at() freely, because the loop that calls it
    // turns the exception for a missing key into a test failure.
    std::function<void(const json& first)> check;
};

class JsonOutput : public CliOnSim {
  protected:
    // Its offset differs from the +02:00 of the messages' own time stamps.
    ScopedTimeZone zone_{kNewYorkZone};
};

TEST_F(JsonOutput, EveryCommandPrintsTheOneStyle) {
    SimProcess& sim = StartSim(
        {}, {{{"from", kSender}, {"text", "Kept"}, {"timestamp", SimProcess::kDefaultTimestamp}}});
    const std::string port = sim.port();
    ASSERT_EQ(Run({"port", "add", port, "--own-number", "+4917000001", "--init", "AT+CMEE=1",
                   "--init", "ATS0=0"})
                  .exitCode,
              0);
    ASSERT_EQ(Run({"service", "add", "Sms", "--port", port}).exitCode, 0);  // not the default

    const Row rows[] = {
        {"info: the components are an array",
         {"info", "--json"},
         0,
         [](const json& info) {
             ASSERT_TRUE(info.at("components").is_array()) << info;
             EXPECT_EQ(info.at("components").size(), info.at("component_count").get<size_t>());
         }},
        {"config get: setting names as keys, no log file is null",
         {"config", "get", "--json"},
         0,
         [](const json& values) {
             EXPECT_EQ(values.at("inbox_interval"), 20);
             EXPECT_EQ(values.at("inbox_replace_cr_lf"), false);
             EXPECT_TRUE(values.at("log_file").is_null()) << values;
         }},
        {"config get NAME: the bare value",
         {"config", "get", "log-file", "--json"},
         0,
         [](const json& value) { EXPECT_TRUE(value.is_null()) << value; }},
        {"port show: the init lines as an array, an unset log null",
         {"port", "show", port, "--json"},
         0,
         [](const json& shown) {
             // The registry holds the two lines as one text joined by CR LF; the output has to
             // split it again. The braces make an array here, since the items are strings and not
             // key and value pairs.
             EXPECT_EQ(shown.at("init"), json({"AT+CMEE=1", "ATS0=0"}));
             EXPECT_EQ(shown.at("own_number"), "+4917000001");
             EXPECT_TRUE(shown.at("com_log").is_null()) << shown;
         }},
        {"port list: the same objects in an array",
         {"port", "list", "--json"},
         0,
         [](const json& ports) {
             ASSERT_EQ(ports.size(), 1u);
             EXPECT_EQ(ports.at(0).at("init"), json({"AT+CMEE=1", "ATS0=0"}));
         }},
        {"service list: no default service is null",
         {"service", "list", "--json"},
         0,
         [](const json& list) {
             // The list and the service state the same fact in two ways: no name at the top, and
             // false on the service itself.
             EXPECT_TRUE(list.at("default").is_null()) << list;
             EXPECT_EQ(list.at("services").at(0).at("default"), false);
         }},
        {"service show: unset texts are null",
         {"service", "show", "Sms", "--json"},
         0,
         [](const json& profile) {
             EXPECT_TRUE(profile.at("smsc").is_null()) << profile;
             EXPECT_TRUE(profile.at("prefix").is_null()) << profile;
             EXPECT_TRUE(profile.at("add_before_message").is_null()) << profile;
         }},
        {"device info: one line",
         {"device", "--port", port, "info", "--json"},
         0,
         [](const json& info) { EXPECT_EQ(info.at("manufacturer"), "Revovu"); }},
        {"device list: the time stamp with its own zone, not the local one",
         {"device", "--port", port, "list", "--text-mode", "--json"},
         0,
         [](const json& list) {
             ASSERT_EQ(list.size(), 1u) << list;
             // The message carries its own offset, so +02:00 must survive although the local zone
             // is New York.
             EXPECT_EQ(list.at(0).at("time"), "2024-05-01T12:30:00+02:00");
         }},
        {"device phonebook list: one line",
         {"device", "--port", port, "phonebook", "list", "--json"},
         0,
         [](const json& book) { EXPECT_TRUE(book.at("entries").is_array()); }},
        {"phonebook storages: an array",
         {"phonebook", "--port", port, "storages", "--json"},
         0,
         [](const json& stores) { EXPECT_TRUE(stores.is_array()); }},
        {"inbox: the library's local time with the local offset",
         {"inbox", "--keep", "--json"},
         0,
         [](const json& message) {
             EXPECT_EQ(message.at("from"), kSender);
             // The same stored message as in the device list row. Here the clock time stays
             // 12:30:00 and takes the local offset, -04:00 for New York in May; a conversion of
             // the instant would have given 06:30:00.
             EXPECT_EQ(message.at("time"), "2024-05-01T12:30:00-04:00");
         }},
        {"send: the outcome",
         {"send", "--service", "Sms", "--to", "+4917012345", "--json", "Hi"},
         0,
         [](const json& outcome) {
             EXPECT_EQ(outcome.at("status"), "sent");
             EXPECT_TRUE(outcome.at("error").is_null());
         }},
        {"pdu decode: a DELIVER's stamp with its zone, no error is null",
         {"pdu", "decode", "--json", kDeliverPdu},
         0,
         [](const json& pdu) {
             EXPECT_EQ(pdu.at("timestamp"), "2024-05-01T12:30:00+02:00");
             // A quarter is 15 minutes, so 8 of them are 120 minutes, the +02:00 of the stamp
             // above.
             EXPECT_EQ(pdu.at("timezone_quarters"), 8);
             EXPECT_TRUE(pdu.at("error").is_null()) << pdu;
         }},
        {"pdu decode: a SUBMIT has no time stamp and no zone",
         {"pdu", "decode", "--no-smsc", "--json", kSubmitTpdu},
         0,
         [](const json& pdu) {
             // The keys have to be present with null as their value; at() would throw if they were
             // left out.
             EXPECT_TRUE(pdu.at("timestamp").is_null());
             EXPECT_TRUE(pdu.at("timezone_quarters").is_null());
         }},
        {"pdu decode: a broken PDU names its error, what it lacks is null",
         {"pdu", "decode", "--no-smsc", "--json", "0C"},
         1,
         [](const json& pdu) {
             // The exit status is 1, yet the error is still printed on stdout as JSON, so a script
             // can read the reason there.
             EXPECT_EQ(pdu.at("valid"), false);
             EXPECT_TRUE(pdu.at("error").is_string());
             EXPECT_TRUE(pdu.at("address").is_null()) << pdu;
         }},
        {"pdu encode",
         {"pdu", "encode", "--to", "+4917012345", "--text", "Hi", "--json"},
         0,
         [](const json& pdu) { EXPECT_EQ(pdu.at("coding"), "7bit"); }},
        {"reg get",
         {"reg", "get", std::string("HKLM\\") + kComponentKey, "Ports", "--json"},
         0,
         [&](const json& value) { EXPECT_EQ(value.at("value"), port + "|"); }},
        // Last: the port it adds has no device behind it.
        {"port add --no-test: no maker or model asked is null",
         {"port", "add", "/dev/revovu-json-none", "--no-test", "--json"},
         0,
         [](const json& added) {
             // This add also lengthens "Ports", while the port list and reg get rows expect
             // exactly one port in it, which is another reason for its place at the end.
             EXPECT_EQ(added.at("tested"), false);
             EXPECT_TRUE(added.at("manufacturer").is_null()) << added;
             EXPECT_TRUE(added.at("model").is_null()) << added;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CliRun run = Run(row.args);
        // A wrong exit status ends the whole test, so later rows do not run; a failed style or
        // value check lets them go on.
        ASSERT_EQ(run.exitCode, row.exitCode) << run.err;
        const std::vector<json> values = ParsedLines(run, row.what);
        for (const json& value : values) {
            ExpectStyle(value, row.what);
        }
        // ParsedLines has already reported both cases. Without this, front() would be called on an
        // empty vector, or the row's function would get a value with nothing in it.
        if (values.empty() || values.front().is_discarded()) {
            continue;
        }
        try {
            row.check(values.front());
        } catch (const json::exception& e) {  // a key that is missing
            ADD_FAILURE() << e.what() << " in " << values.front();
        }
    }
}

// A registry in a folder whose name is no UTF-8 (a Latin-1 name on disk): the path is printed
// with U+FFFD, the command does not end on it.
TEST_F(JsonOutput, BytesThatAreNoUtf8AreReplaced) {
    // The byte E9 is an accented e in Latin-1, but in UTF-8 it opens a sequence of three bytes,
    // which the "/" after it breaks.
    const std::string folder = registry_.dir() + "/caf\xE9";
    std::filesystem::create_directory(folder);
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string ours = getenv("REVOVU_REGISTRY");
    setenv("REVOVU_REGISTRY", (folder + "/registry.db").c_str(), 1);
    const CliRun run = Run({"info", "--json"});
    // Put back before the first assertion, so that a failure cannot leave the rest of the program
    // on the other registry.
    setenv("REVOVU_REGISTRY", ours.c_str(), 1);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> values = ParsedLines(run, "info");
    ASSERT_EQ(values.size(), 1u);
    // The one bad byte becomes one U+FFFD, and the path before and after it stays as it was.
    EXPECT_EQ(values[0].at("registry"), registry_.dir() + "/caf\uFFFD/registry.db");
}

}  // namespace
}  // namespace revovu::test
