// Uses the registry from a process of its own:
//   registry_peer increment KEY NAME COUNT   adds 1 to a number COUNT times, each atomically
//   registry_peer set KEY NAME TEXT          writes a string
//   registry_peer get KEY NAME               prints a string
//   registry_peer protect TEXT               prints ProtectData(TEXT)
//   registry_peer write-on KEY               writes KillWriteText(i) as "Value i" into the
//                                            subkey "Group i%5" of KEY and then i as "Last"
//                                            into KEY, for i = 0, 1, ... until killed; prints
//                                            a line "i" once both writes of i have returned
// Exit status 0 on success, 1 when an operation failed, 2 on bad usage.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "kill_writes.h"
#include "platform/data_protection.h"
#include "platform/registry.h"

namespace {

using revovu::reg::Key;
using revovu::reg::Root;
using revovu::test::KillWriteGroup;
using revovu::test::KillWriteName;
using revovu::test::KillWriteText;

int Increment(const Key& key, const std::string& name, int count) {
    for (int i = 0; i < count; ++i) {
        bool ok = key.UpdateNumber(name, [](std::optional<uint32_t> current) {
            // Take a moment between reading and writing, as a caller that works out the new
            // value does, so that another writer would get into the gap if it could.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return std::optional<uint32_t>(current.value_or(0) + 1);
        });
        if (!ok) {
            std::cerr << "increment " << i << " failed: " << revovu::reg::StoreProblem() << "\n";
            return 1;
        }
    }
    return 0;
}

int WriteOn(const std::string& path) {
    for (uint32_t i = 0;; ++i) {
        auto group = Key::Create(Root::LocalMachine, path + "\\" + KillWriteGroup(i));
        auto key = Key::Create(Root::LocalMachine, path);
        if (!group || !group->WriteString(KillWriteName(i), KillWriteText(i)) || !key ||
            !key->WriteNumber("Last", i)) {
            std::cerr << "write " << i << " failed: " << revovu::reg::StoreProblem() << "\n";
            return 1;
        }
        std::cout << i << std::endl;
    }
}

int Get(const Key& key, const std::string& name) {
    std::string text;
    if (!key.ReadString(name, text)) {
        return 1;
    }
    std::cout << text;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "protect" && argc == 3) {
        std::string hex = revovu::ProtectData(argv[2]);
        std::cout << hex;
        return hex.empty() ? 1 : 0;
    }
    if (command == "write-on" && argc == 3) {
        return WriteOn(argv[2]);
    }
    if (argc < 4) {
        return 2;
    }
    auto key = Key::Create(Root::LocalMachine, argv[2]);
    if (!key) {
        std::cerr << "no key: " << revovu::reg::StoreProblem() << "\n";
        return 1;
    }
    if (command == "increment" && argc == 5) {
        return Increment(*key, argv[3], std::atoi(argv[4]));
    }
    if (command == "set" && argc == 5) {
        return key->WriteString(argv[3], argv[4]) ? 0 : 1;
    }
    if (command == "get" && argc == 4) {
        return Get(*key, argv[3]);
    }
    return 2;
}
