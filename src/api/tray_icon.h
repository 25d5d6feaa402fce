// The component's tray icon: made on the thread of a start when the component value
// "Tray Icon" asks for it (without the value: where the dialogs are the desktop's), or when a
// host asks (PVXTrayIcon); it stays through later stops and starts until the host removes it,
// the process ends or the library is unloaded.
#pragma once

#include <functional>

namespace revovu {
class CComponent;
}

namespace revovu::api {

// Makes the icon on the calling thread unless it exists.
void MakeTrayIcon(CComponent& component);
// As MakeTrayIcon when the component value "Tray Icon" is not 0, or is missing and the
// toolkit is a desktop's.
void MakeConfiguredTrayIcon(CComponent& component);
// With an action the menu ends with "Quit", which runs it on the icon's thread.
void SetTrayQuit(std::function<void()> quit);
// Not while the icon's thread carries out one of its commands.
void RemoveTrayIcon();

}  // namespace revovu::api
