/*
 * Turns identifiers, labels and texts into Control values that pages add to themselves. Each
 * builder gets its base from Make, then sets just the fields its kind needs; the rest keep the
 * defaults of Control. The arguments are stored as given, with no check.
 */
#include "ui/control.h"

namespace revovu::ui {
namespace {

Control Make(std::string id, ControlKind kind, std::string label) {
    Control control;
    control.id = std::move(id);
    control.kind = kind;
    control.label = std::move(label);
    return control;
}

}  // namespace

std::string SelectedItem(const Control& control) {
    // The sign is tested before the cast, since -1 as a size_t would be a huge number. With three
    // items, 2 gives the third one, while 3 and -1 give an empty string.
    const bool chosen =
        control.selected >= 0 && static_cast<size_t>(control.selected) < control.items.size();
    return chosen ? control.items[static_cast<size_t>(control.selected)] : std::string();
}

Control TextControl(std::string id, std::string text) {
    Control control = Make(std::move(id), ControlKind::Text, "");
    control.text = std::move(text);
    return control;
}

Control IconControl(std::string id, std::string image) {
    Control control = Make(std::move(id), ControlKind::Icon, "");
    control.text = std::move(image);
    return control;
}

Control EditControl(std::string id, std::string label, size_t maxChars) {
    Control control = Make(std::move(id), ControlKind::Edit, std::move(label));
    control.maxChars = maxChars;
    return control;
}

Control ReadOnlyControl(std::string id, std::string label) {
    // A read-only field is an ordinary Edit with a flag, not a kind of its own. Its maxChars stays
    // 0, so what a page puts there has no length limit.
    Control control = Make(std::move(id), ControlKind::Edit, std::move(label));
    control.readOnly = true;
    return control;
}

Control PasswordControl(std::string id, std::string label, size_t maxChars) {
    Control control = Make(std::move(id), ControlKind::Password, std::move(label));
    control.maxChars = maxChars;
    return control;
}

Control MultiLineControl(std::string id, std::string label, size_t maxChars) {
    Control control = Make(std::move(id), ControlKind::MultiLineEdit, std::move(label));
    control.maxChars = maxChars;
    return control;
}

Control NumberControl(std::string id, std::string label, size_t maxChars,
                      std::optional<NumberRange> range) {
    Control control = Make(std::move(id), ControlKind::NumberEdit, std::move(label));
    control.maxChars = maxChars;
    // Without a range only the rule of digits remains. The General page does the reverse for its
    // interval: a maxChars of 0 and a range that alone bounds the number.
    control.range = range;
    return control;
}

Control CheckBoxControl(std::string id, std::string label) {
    return Make(std::move(id), ControlKind::CheckBox, std::move(label));
}

Control ChoiceControl(std::string id, std::vector<std::string> items) {
    Control control = Make(std::move(id), ControlKind::Choice, "");
    control.items = std::move(items);
    // Radio buttons start with the first item chosen, unlike the lists below, which stay at -1
    // until something is selected.
    control.selected = 0;
    return control;
}

Control DropDownControl(std::string id, std::string label, std::vector<std::string> items) {
    Control control = Make(std::move(id), ControlKind::DropDownList, std::move(label));
    control.items = std::move(items);
    return control;
}

Control ComboBoxControl(std::string id, std::string label, size_t maxChars) {
    Control control = Make(std::move(id), ControlKind::ComboBox, std::move(label));
    // The items stay empty here; a page fills them later, as InitCommandsPage does when it shows a
    // port.
    control.maxChars = maxChars;
    return control;
}

Control ReportListControl(std::string id, std::vector<Column> columns) {
    Control control = Make(std::move(id), ControlKind::ReportList, "");
    control.list = ReportList(std::move(columns));
    return control;
}

Control ButtonControl(std::string id, std::string label) {
    return Make(std::move(id), ControlKind::Button, std::move(label));
}

Control ProgressControl(std::string id, std::string label, NumberRange range) {
    Control control = Make(std::move(id), ControlKind::ProgressBar, std::move(label));
    // This goes to progressRange because range limits typed numbers. The bar starts at 0 whatever
    // the minimum is.
    control.progressRange = range;
    return control;
}

}  // namespace revovu::ui
