/*
 * Opens the Qt dialog backend on demand and forwards toolkit calls to it. DeferredGraphicalToolkit
 * sends each call through Target, which takes the shared toolkit from GraphicalToolkit or falls
 * back to a headless one. The first request decides for the life of the process, because the
 * outcome is kept in a static.
 */
#include "platform/graphical_toolkit.h"

#include <dlfcn.h>
#include <stdlib.h>

#include "platform/message_queue.h"
#include "platform/plugin_library.h"

namespace revovu::ui {
namespace {

// A variable set to the empty string counts as not set.
bool IsSet(const char* variable) {
    const char* value = getenv(variable);
    return value != nullptr && *value != '\0';
}

bool DispatchOne() {
    return DispatchOneMessage();
}

int EventFd() {
    return MessageEventFd();
}

// Has static storage, so the pointer given to the library's entry point stays valid after that
// call.
constexpr GraphicalToolkitHost kHost{&DispatchOne, &EventFd};

std::shared_ptr<Toolkit> OpenGraphicalToolkit() {
    if (!DisplayAvailable()) {
        return nullptr;
    }
    // Never closed: Qt cannot be unloaded, and the toolkit's code lives in it.
    void* library = OpenPluginLibrary(kGraphicalToolkitFileName, "REVOVU_QT_LIBRARY");
    if (library == nullptr) {
        return nullptr;
    }
    auto entry = reinterpret_cast<GraphicalToolkitEntry>(dlsym(library, kGraphicalToolkitEntry));
    Toolkit* toolkit = entry ? entry(&kHost) : nullptr;
    // Takes ownership of the toolkit and deletes it with the last reference. A null toolkit, from
    // a missing entry point or a failed call, gives a pointer that tests false.
    return std::shared_ptr<Toolkit>(toolkit);
}

}  // namespace

bool DisplayAvailable() {
    return IsSet("WAYLAND_DISPLAY") || IsSet("DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

std::shared_ptr<Toolkit> GraphicalToolkit() {
    // Initialised once even when threads race: the others wait for the first to finish. A null
    // result is kept as well.
    static const std::shared_ptr<Toolkit> toolkit = OpenGraphicalToolkit();
    return toolkit;
}

Toolkit& DeferredGraphicalToolkit::Target() {
    static HeadlessToolkit headless;
    // This binds to a copy that ends with the function. The returned reference stays valid because
    // the static in GraphicalToolkit holds its own share.
    const std::shared_ptr<Toolkit>& toolkit = GraphicalToolkit();
    return toolkit ? *toolkit : headless;
}

Answer DeferredGraphicalToolkit::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                                            const std::string& caption) {
    return Target().MessageBox(text, buttons, icon, caption);
}
PinAnswer DeferredGraphicalToolkit::AskPin(const std::string& prompt) {
    return Target().AskPin(prompt);
}
PukAnswer DeferredGraphicalToolkit::AskPuk(const std::string& prompt) {
    return Target().AskPuk(prompt);
}
void DeferredGraphicalToolkit::BeginWaitCursor() {
    Target().BeginWaitCursor();
}
void DeferredGraphicalToolkit::EndWaitCursor() {
    Target().EndWaitCursor();
}
void DeferredGraphicalToolkit::ShowModal(Form& form) {
    Target().ShowModal(form);
}
void DeferredGraphicalToolkit::BringToFront(Form& form) {
    Target().BringToFront(form);
}
int32_t DeferredGraphicalToolkit::TrackPopupMenu(const std::vector<MenuItem>& items) {
    return Target().TrackPopupMenu(items);
}
void DeferredGraphicalToolkit::ChangeTrayIcon(TrayIconChange change, const TrayIcon& icon) {
    Target().ChangeTrayIcon(change, icon);
}

}  // namespace revovu::ui
