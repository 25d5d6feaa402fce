/*
 * Keeps one process-wide weak reference to the active control, guarded by a mutex, so the slot
 * itself never keeps a control alive.
 */
#include "core/control_events.h"

#include <mutex>

namespace revovu {
namespace {

struct ActiveControlSlot {
    std::mutex mutex;
    std::weak_ptr<ControlEvents> control;
};

ActiveControlSlot& Slot() {
    static ActiveControlSlot slot;  // touched by the library's start: outlives the unload
    return slot;
}

}  // namespace

void SetActiveControl(const std::shared_ptr<ControlEvents>& control) {
    std::lock_guard lock(Slot().mutex);
    Slot().control = control;
}

void WithdrawControl(const ControlEvents* control) {
    std::lock_guard lock(Slot().mutex);
    auto current = Slot().control.lock();
    // A control withdrawing from its own destructor finds the reference already expired, hence the
    // null case.
    if (!current || current.get() == control) {
        Slot().control.reset();
    }
}

std::shared_ptr<ControlEvents> ActiveControl() {
    std::lock_guard lock(Slot().mutex);
    return Slot().control.lock();
}

}  // namespace revovu
