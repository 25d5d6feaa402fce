#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "platform/string_table.h"
#include "ui/qt/form_window.h"
#include "ui/qt/gui_thread.h"
#include "ui/qt/qt_text.h"
#include "ui/strings.h"

namespace revovu::ui::qt {
namespace {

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

}  // namespace

Answer QtToolkit::MessageBox(const std::string& text, Buttons buttons, Icon icon,
                             const std::string& caption) {
    Answer answer = Answer::Ok;
    RunOnGuiThread([&] {
        QMessageBox box(BoxIcon(icon), ToQt(caption.empty() ? LoadString(kProductName) : caption),
                        ToQt(text), QMessageBox::NoButton, FrontWindow());
        if (buttons == Buttons::YesNo) {
            QPushButton* yes = box.addButton(ToQt(LoadString(kYesButton)), QMessageBox::YesRole);
            QPushButton* no = box.addButton(ToQt(LoadString(kNoButton)), QMessageBox::NoRole);
            yes->setObjectName("yes");
            no->setObjectName("no");
            box.setDefaultButton(yes);
            // A Yes/No box has no Cancel: Escape and the close button answer No.
            box.setEscapeButton(no);
            box.exec();
            answer = box.clickedButton() == yes ? Answer::Yes : Answer::No;
        } else {
            QPushButton* ok = box.addButton(ToQt(LoadString(kOkButton)), QMessageBox::AcceptRole);
            ok->setObjectName("ok");
            box.setDefaultButton(ok);
            box.setEscapeButton(ok);
            box.exec();
        }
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
