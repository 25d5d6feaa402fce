/*
 * Keeps the current toolkit in one mutex-guarded slot, filled from the environment at first use
 * and replaceable later. Callers get a shared pointer, so a toolkit replaced during a dialog lives
 * until its last holder lets go.
 */
#include "platform/ui_toolkit.h"

#include <stdlib.h>

#include <mutex>

#include "platform/graphical_toolkit.h"

namespace revovu::ui {

std::shared_ptr<Toolkit> DefaultToolkit() {
    const char* chosen = getenv("REVOVU_TOOLKIT");
    const std::string name = chosen != nullptr ? chosen : "";
    if (name == "headless") {
        return std::make_shared<HeadlessToolkit>();
    }
    if (name == "console") {
        return std::make_shared<ConsoleToolkit>();
    }
    // "qt" skips the display check; an empty or unknown name depends on it.
    if (name == "qt" || DisplayAvailable()) {
        return std::make_shared<DeferredGraphicalToolkit>();
    }
    return std::make_shared<HeadlessToolkit>();
}

namespace {

struct ToolkitSlot {
    std::mutex mutex;
    std::shared_ptr<Toolkit> toolkit = DefaultToolkit();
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
    // ok stays false, but save keeps its default of true, so ok has to be tested first.
    return {};
}
PukAnswer HeadlessToolkit::AskPuk(const std::string&) {
    return {};
}

std::shared_ptr<Toolkit> CurrentToolkit() {
    std::lock_guard lock(Slot().mutex);
    return Slot().toolkit;
}

bool GraphicalToolkitInUse() {
    return CurrentToolkit()->Graphical();
}

void SetToolkit(std::shared_ptr<Toolkit> toolkit) {
    std::lock_guard lock(Slot().mutex);
    // The mutex is not recursive and is still held while the default is built and the old toolkit
    // released, so neither may call back into CurrentToolkit or SetToolkit.
    Slot().toolkit = toolkit ? std::move(toolkit) : DefaultToolkit();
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
    if (name == "qt") {
        // Asked for at once, not deferred as in DefaultToolkit, so that failure can be reported;
        // the current toolkit then stays.
        std::shared_ptr<Toolkit> graphical = GraphicalToolkit();
        if (!graphical) {
            return false;
        }
        SetToolkit(std::move(graphical));
        return true;
    }
    return false;
}

}  // namespace revovu::ui
