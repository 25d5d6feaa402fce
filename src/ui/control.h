// What a page shows and takes, as plain data that a backend renders and the person changes.
// Every control has an identifier by which its page, a backend and a test script address it;
// its label and texts come from the string tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/report_list.h"

namespace revovu::ui {

enum class ControlKind {
    Text,           // a static text
    Icon,           // the image named by text
    Edit,           // one line of text
    Password,       // one line shown as bullets
    MultiLineEdit,  // lines separated by CR LF
    NumberEdit,     // digits only
    CheckBox,
    Choice,        // radio buttons: one of items
    DropDownList,  // one of items, nothing typed
    ComboBox,      // one of items, or typed text
    ReportList,
    Button,
    ProgressBar,
};

// The whole numbers a number edit takes.
struct NumberRange {
    int64_t minimum = 0;
    int64_t maximum = 0;
};

struct Control {
    std::string id;
    ControlKind kind = ControlKind::Text;
    std::string label;
    std::string text;  // a static text, what an edit holds, the image of an icon
    bool checked = false;
    bool enabled = true;
    bool readOnly = false;
    size_t maxChars = 0;  // characters an edit takes; 0 for no limit
    std::optional<NumberRange> range;
    std::vector<std::string> items;  // choices and drop-downs
    int32_t selected = -1;           // the item chosen, -1 for none
    ReportList list;
    NumberRange progressRange;
    int64_t progress = 0;
};

// The text of the item chosen; empty when none is.
std::string SelectedItem(const Control& control);

Control TextControl(std::string id, std::string text);
Control IconControl(std::string id, std::string image);
Control EditControl(std::string id, std::string label, size_t maxChars);
Control ReadOnlyControl(std::string id, std::string label);
Control PasswordControl(std::string id, std::string label, size_t maxChars);
Control MultiLineControl(std::string id, std::string label, size_t maxChars);
// Digits only; with a range the text must be a whole number in it.
Control NumberControl(std::string id, std::string label, size_t maxChars,
                      std::optional<NumberRange> range);
Control CheckBoxControl(std::string id, std::string label);
Control ChoiceControl(std::string id, std::vector<std::string> items);
Control DropDownControl(std::string id, std::string label, std::vector<std::string> items);
Control ComboBoxControl(std::string id, std::string label, size_t maxChars);
Control ReportListControl(std::string id, std::vector<Column> columns);
Control ButtonControl(std::string id, std::string label);
Control ProgressControl(std::string id, std::string label, NumberRange range);

}  // namespace revovu::ui
