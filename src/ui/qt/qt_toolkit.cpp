#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <algorithm>

#include "ui/qt/form_window.h"
#include "ui/qt/gui_thread.h"
#include "ui/qt/message_box.h"

namespace revovu::ui::qt {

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
        shown_.emplace_back(&form, &window.dialog());
        form.Open();
        window.ShowModel();
        if (!form.closed()) {
            window.dialog().exec();
        }
        std::erase_if(shown_, [&](const auto& entry) { return entry.first == &form; });
    });
}

void QtToolkit::BringToFront(Form& form) {
    RunOnGuiThread([&] {
        auto shown =
            std::ranges::find_if(shown_, [&](const auto& entry) { return entry.first == &form; });
        if (shown != shown_.end()) {
            shown->second->raise();
            shown->second->activateWindow();
        }
    });
}

QWidget* QtToolkit::FrontWindow() {
    return shown_.empty() ? nullptr : shown_.back().second;
}

}  // namespace revovu::ui::qt
