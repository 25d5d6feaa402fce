/*
 * Keeps the lock count in one atomic, so objects on different threads can change it without a
 * mutex.
 */
#include "control/com/module_lock.h"

#include <atomic>

namespace revovu::com {
namespace {

std::atomic<int32_t> g_locks{0};

}  // namespace

void LockModule() {
    ++g_locks;
}
void UnlockModule() {
    --g_locks;
}
int32_t ModuleLockCount() {
    return g_locks.load();
}

}  // namespace revovu::com
