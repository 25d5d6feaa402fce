#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <algorithm>
#include <vector>

#include "ui/qt/form_window.h"
#include "ui/qt/gui_thread.h"
#include "ui/qt/message_box.h"

namespace revovu::ui::qt {
namespace {

// The windows of the forms shown now, in the order they opened; GUI thread only.
std::vector<std::pair<Form*, QWidget*>>& ShownWindows() {
    static std::vector<std::pair<Form*, QWidget*>> shown;
    return shown;
}

// The window of the form shown last, the parent of a message box; nullptr for none.
QWidget* FrontWindow() {
    return ShownWindows().empty() ? nullptr : ShownWindows().back().second;
}

}  // namespace

Answer QtToolkit::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                             const std::string& caption) {
    Answer answer = Answer::Ok;
    RunOnGuiThread([&] {
        MessageWindow window = MakeMessageBox(text, buttons, icon, caption, FrontWindow());
        window.box->exec();
        answer = AnswerOf(window);
    });
    return answer;
}

void QtToolkit::BeginWaitCursor() {
    RunOnGuiThread([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

void QtToolkit::EndWaitCursor() {
    RunOnGuiThread([] { QApplication::restoreOverrideCursor(); });
}

void QtToolkit::ShowModal(Form& form) {
    RunOnGuiThread([&] {
        FormWindow window(form, FrontWindow());
        ShownWindows().emplace_back(&form, &window.dialog());
        form.Open();
        window.ShowModel();
        if (!form.closed()) {
            window.dialog().exec();
        }
        std::erase_if(ShownWindows(), [&](const auto& entry) { return entry.first == &form; });
    });
}

// Not waited for: the caller holds the record of the open sheet, which the GUI thread may be
// waiting for (the tray menu asking for the sheet at the same time). Once there, the form is
// raised only while it is still shown.
void QtToolkit::BringToFront(Form& form) {
    PostToGuiThread([shownForm = &form] {
        auto& windows = ShownWindows();
        auto shown = std::ranges::find_if(
            windows, [&](const auto& entry) { return entry.first == shownForm; });
        if (shown != windows.end()) {
            shown->second->raise();
            shown->second->activateWindow();
        }
    });
}

}  // namespace revovu::ui::qt
