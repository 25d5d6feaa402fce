// The one thread on which every widget of the Qt backend lives: the thread of the process's
// QApplication. A host that runs a QApplication of its own lends its thread; otherwise the
// backend starts a thread of its own at the first use, makes the application there and runs
// its event loop until the process ends.
#pragma once

#include <functional>

namespace revovu::ui::qt {

// Dispatches one pending window message of the calling thread; true when it dispatched one.
using DispatchOne = bool (*)();

// What a thread waiting for the GUI thread dispatches meanwhile, so that its own windows stay
// alive (a dialog's work may send messages to them). Set once, before the first use.
void SetWaitingDispatcher(DispatchOne dispatch);

bool OnGuiThread();

// Runs the work on the GUI thread and returns once it has run (at once when called there),
// passing on what it throws. A caller on another thread dispatches its own window messages
// while it waits.
void RunOnGuiThread(std::function<void()> work);

// Queues the work for the GUI thread and returns at once: for work whose end nobody waits for,
// asked by a thread that may hold what the GUI thread waits for.
void PostToGuiThread(std::function<void()> work);

}  // namespace revovu::ui::qt
