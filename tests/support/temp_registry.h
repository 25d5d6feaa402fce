// A registry database of the test's own: $REVOVU_REGISTRY points at a fresh file in a temporary
// directory while the object lives, and timing overrides can be set in it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "platform/timing.h"

namespace revovu::test {

class TempRegistry {
  public:
    TempRegistry() {
        char pattern[] = "/tmp/revovu-reg-XXXXXX";
        dir_ = mkdtemp(pattern);
        path_ = dir_ + "/registry.db";
        const char* previous = getenv("REVOVU_REGISTRY");
        hadPrevious_ = previous != nullptr;
        if (hadPrevious_) {
            previous_ = previous;
        }
        setenv("REVOVU_REGISTRY", path_.c_str(), 1);
        reg::ResetConnection();
        ReloadTimingOverrides();
    }
    ~TempRegistry() {
        if (hadPrevious_) {
            setenv("REVOVU_REGISTRY", previous_.c_str(), 1);
        } else {
            unsetenv("REVOVU_REGISTRY");
        }
        reg::ResetConnection();
        ReloadTimingOverrides();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& path() const { return path_; }
    const std::string& dir() const { return dir_; }

    // Overrides one timing constant (milliseconds) and makes it take effect.
    void SetTiming(const std::string& name, uint32_t ms) {
        auto key =
            reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\Timing");
        key->WriteNumber(name, ms);
        ReloadTimingOverrides();
    }

  private:
    std::string dir_;
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace revovu::test
