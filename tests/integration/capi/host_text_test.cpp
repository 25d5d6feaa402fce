// Text at the C interface in the host's code page, UTF-8 by default or one named by "Host Code
// Page": text that is not valid in it is refused with status 2 and nothing happens; what the
// library gives back (a queued record, a string-table text) arrives in that code page.
#include <cstdlib>
#include <optional>
#include <string>

#include "c_host_fixture.h"
#include "pdu/pdu_codec.h"
#include "platform/host_text_cp1252.h"
#include "platform/string_table.h"

namespace revovu::test {
namespace {

// The bytes of a text the host printed after its "bytes" step.
std::string BytesOf(const json& text) {
    std::string bytes;
    ForEachCharacter(text.get<std::string>(), [&](char32_t c) { bytes += static_cast<char>(c); });
    return bytes;
}

// The hosts started meanwhile speak German (LC_ALL), whatever this test's environment says.
class GermanHost {
  public:
    GermanHost() {
        const char* value = std::getenv("LC_ALL");
        saved_ = value ? std::optional<std::string>(value) : std::nullopt;
        setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    ~GermanHost() {
        if (saved_) {
            setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }
    GermanHost(const GermanHost&) = delete;
    GermanHost& operator=(const GermanHost&) = delete;

  private:
    std::optional<std::string> saved_;
};

class HostTextOnSim : public CHostOnSim {
  protected:
    HostTextOnSim() { SetNumber("Outbox Active", 1); }
    void UseCodePage(const std::string& name) {
        if (name == "UTF-8") {
            ComponentKey()->DeleteValue("Host Code Page");
        } else {
            SetString("Host Code Page", name);
        }
    }
};

struct CodePageCase {
    const char* name;
    std::string notText;  // a byte sequence the code page does not define
    std::string text;     // "Grüße" in it
};

const CodePageCase kCodePages[] = {
    {"UTF-8",
     "Gr\xfc\xdf"
     "e",
     "Gr\xc3\xbc\xc3\x9f"
     "e"},
    {"CP1252",
     "Gr\x81"
     "e",
     "Gr\xfc\xdf"
     "e"},
};

TEST_F(HostTextOnSim, TextThatIsNotTextInTheCodePageIsRefusedWithStatusTwo) {
    for (const CodePageCase& page : kCodePages) {
        SCOPED_TRACE(page.name);
        UseCodePage(page.name);
        SimProcess& sim = ReadyDevice({"--no-text-mode"});
        const std::string& bad = page.notText;
        HostRun run = RunHost(
            Join({{"bytes", "register", "init"},
                  Send(bad),
                  Send("Hi", "0", "now", "Sms" + bad),
                  Send("Hi", "0", "now", "", "ws" + bad),
                  Send("Hi", "0", "now", "", "ws1", "0", "+4917012345" + bad),
                  {"props", bad, "delete", "1", bad, "pb-read", sim.port() + bad, "1", "64", "64"},
                  Send(page.text),
                  {"wait", "sent", "1", "10000", "exit"}}));
        ASSERT_EQ(run.exitCode(), 0) << run.output();
        std::vector<int> statuses;
        for (const json& step : run.Steps("send")) {
            statuses.push_back(step["rc"]);
        }
        EXPECT_THAT(statuses, ::testing::ElementsAre(2, 2, 2, 2, 0));
        EXPECT_EQ(run.Step("props")["rc"], 2);
        EXPECT_EQ(run.Step("delete")["rc"], 2);
        EXPECT_EQ(run.Step("pb-read")["rc"], 2);

        // Only the good text was queued, and it went out as written.
        const auto queued = run.Events("queued");
        ASSERT_EQ(queued.size(), 1u) << run.output();
        EXPECT_TRUE(BytesOf(queued[0]["record"]).ends_with("|0|" + page.text));
        const auto accepted = Accepted(sim);
        ASSERT_EQ(accepted.size(), 1u) << run.output();
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(accepted[0]["pdu"].get<std::string>(), true), 1);
        EXPECT_EQ(codec.text, "Grüße");
        ForgetDevices();
    }
}

// The German string table reaches each host in its code page.
TEST_F(HostTextOnSim, StringTablesReachTheHostInItsCodePage) {
    constexpr unsigned kNoDevices = 144;
    const std::string german = LoadString(kNoDevices, Language::German);
    ASSERT_NE(german.find("Ger\xc3\xa4te"), std::string::npos);
    const std::optional<std::string> inCp1252 = Utf8ToCp1252(german);
    ASSERT_TRUE(inCp1252);
    ASSERT_NE(inCp1252->find("Ger\xe4te"), std::string::npos);
    const std::pair<const char*, std::string> cases[] = {{"UTF-8", german}, {"CP1252", *inCp1252}};
    GermanHost germanHost;
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        UseCodePage(name);
        HostRun run = RunHost({"bytes", "register", "init", "exit"});
        ASSERT_EQ(run.exitCode(), 0) << run.output();
        const auto infos = run.Events("info");
        ASSERT_EQ(infos.size(), 1u) << run.output();
        EXPECT_EQ(BytesOf(infos[0]["text"]), expected);
    }
}

}  // namespace
}  // namespace revovu::test
