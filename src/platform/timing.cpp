#include "platform/timing.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/registry.h"

namespace revovu {
namespace {

struct TimingTable {
    std::mutex mutex;
    std::vector<const TimingConstant*> constants;
    std::map<std::string, uint32_t, std::less<>> overrides;
    bool loaded = false;
};

TimingTable& Table() {
    // Constructed when the first constant registers, or when the library's start touches
    // it: either way before the component, so it outlives the unload, which still stops
    // ports that wait by these constants.
    static TimingTable table;
    return table;
}

void LoadOverridesLocked(TimingTable& table) {
    table.overrides.clear();
    table.loaded = true;
    auto key = reg::Key::Open(reg::Root::LocalMachine, std::string(kComponentKey) + "\\Timing");
    if (!key) {
        return;
    }
    for (const TimingConstant* constant : table.constants) {
        uint32_t ms = 0;
        if (key->ReadNumber(constant->name(), ms)) {
            table.overrides[constant->name()] = ms;
        }
    }
}

}  // namespace

TimingConstant::TimingConstant(const char* name, uint32_t defaultMs)
    : name_(name), default_(defaultMs) {
    TimingTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.constants.push_back(this);
    table.loaded = false;
}

uint32_t TimingConstant::Ms() const {
    TimingTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (!table.loaded) {
        LoadOverridesLocked(table);
    }
    auto it = table.overrides.find(name_);
    return it == table.overrides.end() ? default_ : it->second;
}

std::vector<TimingEntry> AllTimingConstants() {
    std::vector<const TimingConstant*> constants;
    {
        std::lock_guard lock(Table().mutex);
        constants = Table().constants;
    }
    std::vector<TimingEntry> entries;
    for (const TimingConstant* constant : constants) {
        entries.push_back({constant->name(), constant->defaultMs(), constant->Ms()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const TimingEntry& a, const TimingEntry& b) { return a.name < b.name; });
    return entries;
}

void ReloadTimingOverrides() {
    // Read again at the next use, so that forgetting the values opens nothing now.
    TimingTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.loaded = false;
}

}  // namespace revovu
