// The dialogs of a started component shown by the Qt backend (offscreen), on devices of
// revovu-sim with a registry of the test's own; a test drives them through qt_driver.h.
#pragma once

#include <future>
#include <memory>

#include "platform/message_queue.h"
#include "qt_driver.h"
#include "ui/qt/qt_toolkit.h"
#include "ui_fixture.h"

namespace revovu::test {

class QtDialogTest : public DialogTest {
  protected:
    QtDialogTest() { ui::SetToolkit(Toolkit()); }

    // One backend for the process, as the library has.
    static std::shared_ptr<ui::qt::QtToolkit> Toolkit() {
        static const auto toolkit = [] {
            ui::qt::SetWaitingDispatcher(&DispatchOneMessage);
            return std::make_shared<ui::qt::QtToolkit>();
        }();
        return toolkit;
    }

    // The settings sheet opened as a host's thread opens it; its status when it has ended.
    std::future<int32_t> OpenSettingsElsewhere(int32_t type = ui::kAllPages) {
        return std::async(std::launch::async, [this, type] { return OpenSettings(type); });
    }
};

}  // namespace revovu::test
