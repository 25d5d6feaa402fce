#include "platform/ui_toolkit.h"

#include <mutex>

namespace revovu::ui {
namespace {

struct ToolkitSlot {
    std::mutex mutex;
    std::shared_ptr<Toolkit> toolkit = std::make_shared<HeadlessToolkit>();
};

ToolkitSlot& Slot() {
    static ToolkitSlot slot;  // touched by the library's start, so it outlives the unload
    return slot;
}

}  // namespace

Answer HeadlessToolkit::MessageBox(const std::string&, Buttons buttons, Icon, const std::string&) {
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

PinAnswer HeadlessToolkit::AskPin(const std::string&) {
    return {};
}
PukAnswer HeadlessToolkit::AskPuk(const std::string&) {
    return {};
}

std::shared_ptr<Toolkit> CurrentToolkit() {
    std::lock_guard lock(Slot().mutex);
    return Slot().toolkit;
}

void SetToolkit(std::shared_ptr<Toolkit> toolkit) {
    std::lock_guard lock(Slot().mutex);
    Slot().toolkit = toolkit ? std::move(toolkit) : std::make_shared<HeadlessToolkit>();
}

bool SelectToolkit(const std::string& name) {
    if (name == "headless") {
        SetToolkit(std::make_shared<HeadlessToolkit>());
        return true;
    }
    if (name == "console") {
        SetToolkit(std::make_shared<ConsoleToolkit>());
        return true;
    }
    return false;
}

}  // namespace revovu::ui
