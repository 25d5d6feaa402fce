// Many threads of one process on one store at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../registry_fixture.h"
#include "platform/registry.h"

namespace revovu::reg {
namespace {

// Puts one store under load from six threads at once: in one test they raise the same number
// through a shared Key, in the other each works on a key of its own. The threads make no test
// checks themselves. Each notes trouble in its own element of a vector sized beforehand, so the
// notes need no lock, and the main thread judges them after joining.
class RegistryThreads : public test::RegistryTest {};

constexpr int kThreads = 6;
constexpr int kRounds = 100;

TEST_F(RegistryThreads, ConcurrentIncrementsLoseNothing) {
    auto key = Key::Create(Root::LocalMachine, "Software\\Counters");
    ASSERT_TRUE(key);
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // things captured by reference outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Reading and adding must be one step: two threads that both read 41 would both
                // write 42, and the total would fall short of 600.
                failures[t] += !key->UpdateNumber("Outbox Index", [](std::optional<uint32_t> n) {
                    return std::optional<uint32_t>(n.value_or(0) + 1);
                });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
    uint32_t total = 0;
    ASSERT_TRUE(key->ReadNumber("Outbox Index", total));
    EXPECT_EQ(total, static_cast<uint32_t>(kThreads * kRounds));
}

// Each thread has its own port key; they create, write, read and delete side by side.
TEST_F(RegistryThreads, IndependentKeysStayIntact) {
    std::vector<std::thread> threads;
    std::vector<std::string> errors(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::string path = "Software\\Ports\\COM" + std::to_string(t + 1);
            // That is 25 rounds, 0 to 24, with a delete in rounds 4, 9, 14, 19 and 24, so the last
            // round leaves no key behind. The first error ends the loop.
            for (int i = 0; i < kRounds / 4 && errors[t].empty(); ++i) {
                auto key = Key::Create(Root::LocalMachine, path);
                std::string text;
                uint32_t baud = 0;
                if (!key || !key->WriteString("Port", path) || !key->WriteNumber("Baud Rate", i) ||
                    !key->ReadString("Port", text) || !key->ReadNumber("Baud Rate", baud) ||
                    text != path || baud != static_cast<uint32_t>(i)) {
                    errors[t] = "round " + std::to_string(i) + ": " + text;
                } else if (i % 5 == 4 && !DeleteKey(Root::LocalMachine, path)) {
                    errors[t] = "delete in round " + std::to_string(i);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(errors[t], "") << "thread " << t;
    }
    // Every thread ended on a delete: the parent is left without subkeys.
    EXPECT_TRUE(Key::Open(Root::LocalMachine, "Software\\Ports")->SubkeyNames().empty());
}

}  // namespace
}  // namespace revovu::reg
