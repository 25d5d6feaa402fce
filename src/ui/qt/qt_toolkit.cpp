#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>

#include "platform/string_table.h"
#include "ui/qt/gui_thread.h"
#include "ui/qt/qt_text.h"

namespace revovu::ui::qt {
namespace {

constexpr unsigned kProductName = 100;

QMessageBox::Icon BoxIcon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

Answer BoxAnswer(int pressed, Buttons buttons) {
    if (buttons == Buttons::Ok) {
        return Answer::Ok;  // closing the box is its only answer
    }
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

}  // namespace

Answer QtToolkit::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                             const std::string& caption) {
    Answer answer = Answer::Ok;
    RunOnGuiThread([&] {
        const bool yesNo = buttons == Buttons::YesNo;
        QMessageBox box(BoxIcon(icon), ToQt(caption.empty() ? LoadString(kProductName) : caption),
                        ToQt(text), yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                        FrontWindow());
        box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
        // A Yes/No box has no Cancel: Escape and the close button answer No.
        box.setEscapeButton(yesNo ? QMessageBox::No : QMessageBox::Ok);
        answer = BoxAnswer(box.exec(), buttons);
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
    (void)form;  // the form renderer follows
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
