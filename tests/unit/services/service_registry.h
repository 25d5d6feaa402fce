// A temporary registry with helpers to write the services key by hand, the way an older
// installation or an administrator leaves it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "services/service_key.h"
#include "temp_registry.h"

namespace revovu::test {

class ServiceRegistry : public ::testing::Test {
  protected:
    static reg::Key ServicesKey() {
        auto key = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
        EXPECT_TRUE(key) << reg::StoreProblem();
        return *key;
    }
    static void WriteList(const std::string& value, const std::string& list) {
        ServicesKey().WriteString(value, list);
    }
    static std::optional<std::string> ReadList(const std::string& value) {
        auto key = reg::Key::Open(reg::Root::LocalMachine, kServicesKey);
        std::string text;
        if (!key || !key->ReadString(value, text, reg::kListBuffer)) {
            return std::nullopt;
        }
        return text;
    }
    // A profile subkey with a port (to tell profiles apart) and the given component type.
    static reg::Key WriteProfileKey(const std::string& name, std::optional<uint32_t> type,
                                    const std::string& port = "COM1") {
        auto key = reg::Key::Create(reg::Root::LocalMachine, ServiceKeyPath(name));
        EXPECT_TRUE(key);
        if (type) {
            key->WriteNumber("Component Type", *type);
        }
        key->WriteString("Name", name);
        key->WriteString("Port", port);
        return *key;
    }
    static bool SubkeyExists(const std::string& name) {
        return reg::Key::Open(reg::Root::LocalMachine, ServiceKeyPath(name)).has_value();
    }

    TempRegistry registry_;
};

}  // namespace revovu::test
