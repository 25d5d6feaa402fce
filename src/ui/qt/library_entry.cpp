// The entry point of librevovu-qt.so.1, which the component looks up after opening it.
#include <QApplication>

#include "platform/graphical_toolkit.h"
#include "ui/qt/gui_thread.h"
#include "ui/qt/qt_toolkit.h"

// No toolkit for a host whose own Qt application has no widgets (a QCoreApplication or a
// QGuiApplication): widgets cannot be made there, and a second application cannot be.
extern "C" __attribute__((visibility("default"))) revovu::ui::Toolkit* revovu_qt_toolkit_1(
    const revovu::ui::GraphicalToolkitHost* host) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && qobject_cast<QApplication*>(application) == nullptr) {
        return nullptr;
    }
    revovu::ui::qt::LendWindowMessages(*host);
    return new revovu::ui::qt::QtToolkit;
}

// The component and this library agree on the entry's type.
static_assert(std::is_same_v<decltype(&revovu_qt_toolkit_1), revovu::ui::GraphicalToolkitEntry>);
