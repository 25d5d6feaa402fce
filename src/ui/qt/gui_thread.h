// The one thread on which every widget of the Qt backend lives: the thread of the process's
// QApplication. A host that runs a QApplication of its own lends its thread; otherwise the
// backend starts a thread of its own at the first use, makes the application there and runs
// its event loop until the process ends.
#pragma once

#include <functional>

#include "platform/graphical_toolkit.h"

namespace revovu::ui::qt {

// The component's window messages: the GUI thread dispatches its own in Qt's loop, and a
// thread waiting for the GUI thread dispatches its own meanwhile, so that the windows of both
// stay alive (a dialog's work may send messages to them). Lent once, before the first use.
void LendWindowMessages(GraphicalToolkitHost host);

bool OnGuiThread();

// Runs the work on the GUI thread and returns once it has run (at once when called there),
// passing on what it throws. A caller on another thread dispatches its own window messages
// while it waits.
void RunOnGuiThread(std::function<void()> work);

// Queues the work for the GUI thread and returns at once: for work whose end nobody waits for,
// asked by a thread that may hold what the GUI thread waits for.
void PostToGuiThread(std::function<void()> work);

}  // namespace revovu::ui::qt
