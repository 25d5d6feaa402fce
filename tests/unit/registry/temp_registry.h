// A registry database of its own for each test, in a fresh directory that is removed after.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"

namespace revovu::test {

class TempRegistry : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "revovu-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        databasePath_ = directory_ + "/registry.db";
        setenv("REVOVU_REGISTRY", databasePath_.c_str(), 1);
        reg::ResetConnection();
    }
    void TearDown() override {
        reg::ResetConnection();
        unsetenv("REVOVU_REGISTRY");
        std::filesystem::remove_all(directory_);
    }
    // Points the store at another location (one that may not work).
    void UseLocation(const std::string& path) {
        setenv("REVOVU_REGISTRY", path.c_str(), 1);
        reg::ResetConnection();
    }

    std::string directory_;
    std::string databasePath_;
};

}  // namespace revovu::test
