/*
 * Sends each control to the view factory for its group of kinds, handing the sink on, and works
 * out the typing limit that line edits share.
 */
#include "ui/qt/control_view.h"

#include <algorithm>

#include "platform/utf8.h"

namespace revovu::ui::qt {

int TypingLimit(const Control& control) {
    constexpr int kNoLimit = 32767;
    if (control.maxChars == 0) {
        return kNoLimit;
    }
    // With maxChars 5, a text counted as 8 gives 8, and one counted as 3 gives 5.
    return static_cast<int>(std::max(control.maxChars, CountCharacters(control.text)));
}

std::unique_ptr<ControlView> MakeControlView(const Control& control, ControlSink sink,
                                             QWidget* parent) {
    switch (control.kind) {
        case ControlKind::Edit:
        case ControlKind::Password:
        case ControlKind::MultiLineEdit:
        case ControlKind::NumberEdit:
            return MakeTextView(control, std::move(sink), parent);
        case ControlKind::CheckBox:
        case ControlKind::Choice:
        case ControlKind::DropDownList:
        case ControlKind::ComboBox:
            return MakeChoiceView(control, std::move(sink), parent);
        case ControlKind::ReportList:
            return MakeReportListView(control, std::move(sink), parent);
        case ControlKind::Text:
        case ControlKind::Icon:
        case ControlKind::Button:
        case ControlKind::ProgressBar:
            return MakeStaticView(control, std::move(sink), parent);
    }
    // The switch has no default, so a compiler can warn about a kind left out; a value that
    // matches no case gets a static view.
    return MakeStaticView(control, std::move(sink), parent);
}

}  // namespace revovu::ui::qt
