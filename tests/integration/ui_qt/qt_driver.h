// A person at the Qt dialogs, for tests: finds the windows the backend shows, looks at their
// widgets and presses, types and clicks through Qt on the GUI thread. Looks wait for the GUI
// thread; actions are posted, since one may open a modal window that waits for the next.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/message_queue.h"
#include "ui/qt/gui_thread.h"
#include "ui/qt/qt_text.h"

namespace revovu::test::qt {

using namespace std::chrono_literals;
using revovu::ui::qt::FromQt;
using revovu::ui::qt::RunOnGuiThread;
using revovu::ui::qt::ToQt;

// Runs the look on the GUI thread and gives its result.
template <typename Look>
auto OnGui(Look look) {
    using Result = decltype(look());
    if constexpr (std::is_void_v<Result>) {
        RunOnGuiThread(look);
    } else {
        Result result{};
        RunOnGuiThread([&] { result = look(); });
        return result;
    }
}

// Queues the action on the GUI thread and returns at once.
inline void Post(std::function<void()> action) {
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

// Asks again until the look finds something, for up to ten seconds.
template <typename Look>
auto Await(Look look, const std::string& what) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        auto found = OnGui(look);
        if (found || std::chrono::steady_clock::now() > end) {
            if (!found) {
                ADD_FAILURE() << "never showed: " << what;
            }
            return found;
        }
        std::this_thread::sleep_for(20ms);
    }
}

// The modal window in front, once it is the one with that title.
inline QWidget* AwaitWindow(const std::string& title) {
    return Await(
        [&]() -> QWidget* {
            QWidget* front = QApplication::activeModalWidget();
            return front != nullptr && FromQt(front->windowTitle()) == title ? front : nullptr;
        },
        "window " + title);
}

inline QMessageBox* AwaitMessageBox() {
    return Await([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                 "a message box");
}

// Waits until no modal window is in front any more, or until window is not.
inline bool AwaitGone(QWidget* window) {
    return Await([&] { return QApplication::activeModalWidget() != window; }, "window closed");
}

template <typename Widget>
Widget* Find(QWidget* window, const char* name) {
    Widget* widget = OnGui([&] { return window->findChild<Widget*>(name); });
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Clicks the button shown with that object name (or that text) in the window.
inline void Click(QWidget* window, const std::string& button) {
    Post([=] {
        for (QAbstractButton* candidate : window->findChildren<QAbstractButton*>()) {
            const bool named = candidate->objectName() == ToQt(button) ||
                               candidate->text().remove('&') == ToQt(button);
            if (named && candidate->isVisible()) {
                candidate->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button;
    });
}

// Types the text key by key into the widget with that name, after emptying it.
inline void Type(QWidget* window, const std::string& name, const std::string& text,
                 bool clearFirst = true) {
    Post([=] {
        QWidget* widget = window->findChild<QWidget*>(ToQt(name));
        if (widget == nullptr) {
            ADD_FAILURE() << "no field " << name;
            return;
        }
        widget->setFocus();
        if (clearFirst) {
            QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(widget, Qt::Key_Backspace);
        }
        QTest::keyClicks(widget, ToQt(text));
    });
}

// Waits for the result of a dialog run on another thread, dispatching this thread's window
// messages meanwhile (the component's window may belong to it).
template <typename T>
T AwaitResult(std::future<T>& result, std::chrono::seconds timeout = 30s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (result.wait_for(10ms) != std::future_status::ready) {
        ProcessMessages(0ms);
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "the dialog never ended";
            std::abort();  // a dialog left open would block every later test
        }
    }
    return result.get();
}

}  // namespace revovu::test::qt
