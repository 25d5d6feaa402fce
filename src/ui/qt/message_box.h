// A message box with the buttons and icon asked, its texts from the string tables.
#pragma once

#include <QMessageBox>
#include <memory>
#include <string>

#include "platform/ui_toolkit.h"

namespace revovu::ui::qt {

struct MessageWindow {
    std::unique_ptr<QMessageBox> box;
    QAbstractButton* yes = nullptr;  // of a Yes/No box
};

// An empty caption is the product's name. Yes (or OK) is the default button; Escape and the
// close button answer No (or OK): a Yes/No box has no Cancel.
MessageWindow MakeMessageBox(const std::string& text, Buttons buttons, Icon icon,
                             const std::string& caption, QWidget* parent);

// What the person answered once the box has ended.
Answer AnswerOf(const MessageWindow& window);

}  // namespace revovu::ui::qt
