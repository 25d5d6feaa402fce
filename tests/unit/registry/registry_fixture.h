// Each test on a registry database of its own (tests/support's TempRegistry).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/registry.h"
#include "temp_registry.h"

namespace revovu::test {

class RegistryTest : public ::testing::Test {
  protected:
    const std::string& directory() const { return registry_.dir(); }
    const std::string& databasePath() const { return registry_.path(); }

    // Points the store at another location (one that may not work); the fixture puts the
    // old one back at the end.
    static void UseLocation(const std::string& path) {
        setenv("REVOVU_REGISTRY", path.c_str(), 1);
        reg::ResetConnection();
    }

  private:
    TempRegistry registry_;
};

}  // namespace revovu::test
