// Every fixed delay and time-out of the component, with its documented default. A REG_DWORD
// of milliseconds named after the constant in the subkey "Timing" of the component key
// overrides it (tests run with short values).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace revovu {

inline constexpr const char* kComponentKey =
    "Software\\Ostrevan Software Engineering\\Parvela Velto Component";

class TimingConstant {
public:
    // Defined once, at namespace scope, beside the code that waits; registers itself.
    TimingConstant(const char* name, uint32_t defaultMs);
    TimingConstant(const TimingConstant&) = delete;
    TimingConstant& operator=(const TimingConstant&) = delete;

    uint32_t Ms() const;
    std::chrono::milliseconds Duration() const { return std::chrono::milliseconds(Ms()); }
    const char* name() const { return name_; }
    uint32_t defaultMs() const { return default_; }

private:
    const char* name_;
    uint32_t default_;
};

struct TimingEntry {
    std::string name;
    uint32_t defaultMs;
    uint32_t ms;
};

// All constants linked into this program, sorted by name.
std::vector<TimingEntry> AllTimingConstants();

// The overrides are read from the registry again at the next use (they are read once).
void ReloadTimingOverrides();

}  // namespace revovu
