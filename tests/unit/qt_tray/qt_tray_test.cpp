// The tray of the Qt backend on the offscreen platform: no system tray there, so the icon is
// nothing and no error; the popup menu as a person sees and uses it; and a right click while
// the menu is open shows no second one, with Qt's wait on the tray's thread in between.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/component.h"
#include "platform/message_queue.h"
#include "temp_registry.h"
#include "ui/qt/gui_thread.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/tray_window.h"

namespace revovu::test {
namespace {

// The backend as the tray window uses it, counting the menus it was asked for.
class CountingToolkit : public ui::qt::QtToolkit {
  public:
    int32_t TrackPopupMenu(const std::vector<ui::MenuItem>& items) override {
        ++menus;
        return QtToolkit::TrackPopupMenu(items);
    }
    std::atomic<int> menus = 0;
};

// Qt's warnings while it lives.
class QtWarnings {
  public:
    QtWarnings() {
        Lines().clear();
        previous_ = qInstallMessageHandler(Record);
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    std::vector<std::string> lines() {
        std::lock_guard lock(Mutex());
        return Lines();
    }

  private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            std::lock_guard lock(Mutex());
            Lines().push_back(text.toStdString());
        }
    }
    QtMessageHandler previous_ = nullptr;
};

class QtTray : public testing::Test {
  protected:
    QtTray() {
        ui::qt::LendWindowMessages({&DispatchOneMessage, &MessageEventFd});
        ui::SetToolkit(toolkit_);
    }
    ~QtTray() override { ui::SetToolkit(nullptr); }

    // Once the popup menu is open, the action runs on the GUI thread with it.
    static void WhenMenuShows(std::function<void(QMenu&)> act) {
        ui::qt::RunOnGuiThread([act = std::move(act)] {
            auto* look = new QTimer(qApp);
            QObject::connect(look, &QTimer::timeout, [look, act] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    look->stop();
                    look->deleteLater();
                    act(*menu);
                }
            });
            look->start(10);
        });
    }
    // The entry chosen with the keyboard, as a person does.
    static void ChooseCommand(QMenu& menu, int32_t command) {
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator() && action->data().toInt() == command) {
                menu.setActiveAction(action);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(&menu, &enter);
                return;
            }
        }
        ADD_FAILURE() << "no entry for command " << command;
        menu.close();
    }
    // Dispatches this thread's messages until the condition holds.
    static bool DispatchUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 500 && !condition(); ++i) {
            ProcessMessages(std::chrono::milliseconds(10));
        }
        return condition();
    }

    TempRegistry registry_;
    std::shared_ptr<CountingToolkit> toolkit_ = std::make_shared<CountingToolkit>();
};

TEST_F(QtTray, TheMenuShowsTheEntriesInOrderAndGivesTheChosenCommand) {
    const std::vector<ui::MenuItem> items = {
        {2001, "&Configuration..."}, {0, ""}, {2002, "&About"}, {2003, "&Web"}};
    std::vector<std::string> shown;
    WhenMenuShows([&](QMenu& menu) {
        for (const QAction* action : menu.actions()) {
            shown.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        }
        ChooseCommand(menu, 2002);
    });
    EXPECT_EQ(toolkit_->TrackPopupMenu(items), 2002);
    EXPECT_EQ(shown, (std::vector<std::string>{"&Configuration...", "-", "&About", "&Web"}));

    WhenMenuShows([](QMenu& menu) { menu.close(); });
    EXPECT_EQ(toolkit_->TrackPopupMenu(items), 0) << "dismissed";
}

TEST_F(QtTray, WithoutATrayTheIconIsNothingAndNoError) {
    bool trayAvailable = true;
    ui::qt::RunOnGuiThread([&] { trayAvailable = QSystemTrayIcon::isSystemTrayAvailable(); });
    ASSERT_FALSE(trayAvailable) << "the offscreen platform has no tray";
    QtWarnings warnings;  // from here: the application's start says things of its own
    registry_.SetTiming("Tray Icon Refresh", 10);
    CComponent component;
    {
        ui::TrayWindow tray(component);
        ProcessMessages(std::chrono::milliseconds(100));  // the icon sent again meanwhile
    }
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{});
}

TEST_F(QtTray, ARightClickWhileTheMenuIsOpenShowsNoSecondMenu) {
    CComponent component;
    ui::TrayWindow tray(component);
    bool closed = false;
    WhenMenuShows([&](QMenu&) {
        tray.icon().onEvent(ui::kRightButtonUp);  // the tray's thread takes it while it waits
        // Then every menu open is closed, a second one first.
        QTimer::singleShot(300, qApp, [&] {
            auto* close = new QTimer(qApp);
            QObject::connect(close, &QTimer::timeout, [close, &closed] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    popup->close();
                } else {
                    close->stop();
                    close->deleteLater();
                    closed = true;
                }
            });
            close->start(50);
        });
    });
    tray.icon().onEvent(ui::kRightButtonUp);
    ASSERT_TRUE(DispatchUntil([&] { return toolkit_->menus > 0; }));
    ASSERT_TRUE(DispatchUntil([&] {
        bool done = false;
        ui::qt::RunOnGuiThread([&] { done = closed; });
        return done;
    }));
    ProcessMessages(std::chrono::milliseconds(50));
    EXPECT_EQ(toolkit_->menus, 1);

    WhenMenuShows([](QMenu& menu) { menu.close(); });
    tray.icon().onEvent(ui::kRightButtonUp);
    EXPECT_TRUE(DispatchUntil([&] { return toolkit_->menus == 2; })) << "the guard ended";
}

}  // namespace
}  // namespace revovu::test
