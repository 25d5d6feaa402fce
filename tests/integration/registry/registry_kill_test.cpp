// The registry survives a writer killed at any moment: a process that writes through the real
// store is killed with SIGKILL 50 times, at random moments from its start on; afterwards the
// database opens, SQLite finds it whole, every write that returned before its kill reads back,
// and no value is torn.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kill_writes.h"
#include "platform/registry.h"
#include "run_program.h"
#include "temp_registry.h"

namespace revovu::test {
namespace {

constexpr int kKills = 50;
constexpr int kLongestLifeMs = 150;

std::string RunKey(int run) {
    return "Software\\Kill Test\\Run " + std::to_string(run);
}

// The numbers of the writes the peer said had returned: its whole lines, read until the kill.
std::vector<uint32_t> ReturnedWrites(const std::string& output) {
    std::vector<uint32_t> returned;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (lines.eof()) {
            break;  // cut off by the kill
        }
        if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
            ADD_FAILURE() << "the writer said: " << line;
            break;
        }
        returned.push_back(static_cast<uint32_t>(std::stoul(line)));
    }
    return returned;
}

// Runs the writer on the run's key and kills it after the time; the writes that returned.
std::vector<uint32_t> WriteUntilKilled(int run, int lifeMs) {
    const ProgramResult result = RunProgram({REVOVU_REGISTRY_PEER_FILE, "write-on", RunKey(run)},
                                            std::chrono::milliseconds(lifeMs));
    EXPECT_TRUE(result.timedOut) << "the writer ended before its kill: " << result.output;
    return ReturnedWrites(result.output);
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] != nullptr ? values[0] : "NULL";
                return 0;
            },
            &answer, nullptr);
    } else {
        answer = sqlite3_errmsg(db);
    }
    sqlite3_close(db);
    return answer;
}

std::optional<std::string> StoredText(int run, uint32_t i) {
    auto group = reg::Key::Open(reg::Root::LocalMachine, RunKey(run) + "\\" + KillWriteGroup(i));
    std::string text;
    if (!group || !group->ReadString(KillWriteName(i), text)) {
        return std::nullopt;
    }
    return text;
}

// Every write that returned reads back; "Last" names one of them or the write after; and any
// value there is the one written, whole.
void ExpectRunReadsBack(int run, const std::vector<uint32_t>& returned) {
    SCOPED_TRACE("run " + std::to_string(run));
    for (uint32_t i : returned) {
        EXPECT_EQ(StoredText(run, i), KillWriteText(i)) << "write " << i << " returned";
    }
    uint32_t last = 0;
    auto key = reg::Key::Open(reg::Root::LocalMachine, RunKey(run));
    if (!key || !key->ReadNumber("Last", last)) {
        EXPECT_TRUE(returned.empty()) << "\"Last\" is gone";
        return;
    }
    if (!returned.empty()) {
        EXPECT_GE(last, returned.back());
        EXPECT_LE(last, returned.back() + 1);
    }
    for (uint32_t i = 0; i <= last + 1; ++i) {
        const std::optional<std::string> text = StoredText(run, i);
        if (i <= last) {
            EXPECT_EQ(text, KillWriteText(i)) << "written before \"Last\" = " << last;
        } else if (text) {
            EXPECT_EQ(*text, KillWriteText(i)) << "torn";
        }
    }
}

TEST(RegistryKill, WritesThatReturnedSurviveFiftyKillsAtRandomMoments) {
    TempRegistry registry;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> life(0, kLongestLifeMs);

    std::vector<std::vector<uint32_t>> returned;
    size_t writes = 0;
    for (int run = 0; run < kKills; ++run) {
        returned.push_back(WriteUntilKilled(run, life(random)));
        writes += returned.back().size();
    }
    ASSERT_GT(writes, 0u) << "no write ever returned: the kills tested nothing";
    RecordProperty("returned_writes", static_cast<int>(writes));

    EXPECT_EQ(IntegrityCheck(registry.path()), "ok");
    EXPECT_EQ(reg::StoreProblem(), "");
    for (int run = 0; run < kKills; ++run) {
        ExpectRunReadsBack(run, returned[run]);
    }
}

}  // namespace
}  // namespace revovu::test
