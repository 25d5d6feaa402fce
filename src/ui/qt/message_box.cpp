/*
 * Builds a message box without running it and later translates the clicked button into an answer.
 * The caller runs the box between MakeMessageBox and AnswerOf. The yes pointer links the two: it
 * is set for a Yes/No box and stays null for an OK box.
 */
#include "ui/qt/message_box.h"

#include <QPushButton>

#include "platform/string_table.h"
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
    // Reached only by a value outside the cases above.
    return QMessageBox::NoIcon;
}

QPushButton* AddButton(QMessageBox& box, unsigned text, QMessageBox::ButtonRole role,
                       const char* name) {
    QPushButton* button = box.addButton(ToQt(LoadString(text)), role);
    // The object name is fixed, whereas the button's text comes from the string table.
    button->setObjectName(name);
    return button;
}

}  // namespace

MessageWindow MakeMessageBox(const std::string& text, Buttons buttons, Icon icon,
                             const std::string& caption, QWidget* parent) {
    MessageWindow window;
    window.box = std::make_unique<QMessageBox>(
        BoxIcon(icon), ToQt(caption.empty() ? LoadString(kProductName) : caption), ToQt(text),
        QMessageBox::NoButton, parent);
    QMessageBox& box = *window.box;
    if (buttons == Buttons::YesNo) {
        QPushButton* yes = AddButton(box, kYesButton, QMessageBox::YesRole, "yes");
        // Set explicitly, so that Escape and the close button count as a click on No.
        box.setEscapeButton(AddButton(box, kNoButton, QMessageBox::NoRole, "no"));
        box.setDefaultButton(yes);
        window.yes = yes;
    } else {
        QPushButton* ok = AddButton(box, kOkButton, QMessageBox::AcceptRole, "ok");
        box.setEscapeButton(ok);
        box.setDefaultButton(ok);
    }
    return window;
}

Answer AnswerOf(const MessageWindow& window) {
    if (window.yes == nullptr) {
        return Answer::Ok;
    }
    // Anything but a click on Yes counts as No, including a box that ended with no button clicked.
    return window.box->clickedButton() == window.yes ? Answer::Yes : Answer::No;
}

}  // namespace revovu::ui::qt
