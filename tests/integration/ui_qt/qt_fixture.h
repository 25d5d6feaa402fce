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
    // A test that failed with a window open closes it, so that its thread ends.
    ~QtDialogTest() override {
        for (std::future<void>& thread : elsewhere_) {
            while (thread.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                qt::Post([] {
                    if (QWidget* front = QApplication::activeModalWidget()) {
                        front->close();
                    }
                });
                ProcessMessages(std::chrono::milliseconds(0));
            }
        }
    }

    // One backend for the process, as the library has.
    static std::shared_ptr<ui::qt::QtToolkit> Toolkit() {
        static const auto toolkit = [] {
            ui::qt::LendWindowMessages({&DispatchOneMessage, &MessageEventFd});
            return std::make_shared<ui::qt::QtToolkit>();
        }();
        return toolkit;
    }

    // Runs the work on a thread of its own, as a host's thread; its result once it ended.
    template <typename Work>
    auto Elsewhere(Work work) {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto result = task->get_future();
        elsewhere_.push_back(std::async(std::launch::async, [task] { (*task)(); }));
        return result;
    }
    // The settings sheet opened as a host's thread opens it; its status when it has ended.
    std::future<int32_t> OpenSettingsElsewhere(int32_t type = ui::kAllPages) {
        return Elsewhere([this, type] { return OpenSettings(type); });
    }

  private:
    std::vector<std::future<void>> elsewhere_;
};

}  // namespace revovu::test
