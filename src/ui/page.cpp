/*
 * Keeps a page's controls in one list and passes the person's input on to the page's hooks. An
 * input method finds its control through Taking and works on it under the lock; where a hook
 * follows, it runs after the lock is released, so it can use the accessors. Those accessors look
 * controls up through Find and call no input hook themselves, though some notify the form.
 * CheckControls, the default test before a page is left, reports the first control that fails.
 */
#include "ui/page.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/secret_text.h"
#include "platform/string_table.h"
#include "platform/utf8.h"
#include "ui/form.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

// True for empty text as well, so a number edit can be cleared while typing; FirstFailedCheck
// deals with an empty ranged edit later.
bool AllDigits(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool TakesText(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::Password ||
           kind == ControlKind::MultiLineEdit || kind == ControlKind::NumberEdit ||
           kind == ControlKind::ComboBox;
}

std::optional<int64_t> WholeNumber(std::string_view text) {
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character that does not fit, so "12a" parses as 12 but ends
    // early and is rejected. A number too large for 64 bits comes back as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

Page::Page(std::string title) : title_(std::move(title)) {}

Page::~Page() {
    for (Control& control : controls_) {
        if (control.kind == ControlKind::Password) {
            WipeSecret(control.text);
        }
    }
}

std::vector<Control> Page::Controls() const {
    std::lock_guard lock(mutex_);
    return controls_;
}

Control Page::Get(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return Find(id);
}

std::string Page::focus() const {
    std::lock_guard lock(mutex_);
    return focus_;
}

bool Page::modified() const {
    std::lock_guard lock(mutex_);
    return modified_;
}

// Changes the text under the lock, then calls OnChanged without it. The mutex is not recursive, so
// a hook that called Text or Enable with the lock still held would block on itself.
bool Page::Type(std::string_view id, std::string text) {
    {
        std::lock_guard lock(mutex_);
        Control* control =
            Taking(id, {ControlKind::Edit, ControlKind::Password, ControlKind::MultiLineEdit,
                        ControlKind::NumberEdit, ControlKind::ComboBox});
        if (!control || (control->kind == ControlKind::NumberEdit && !AllDigits(text))) {
            return false;
        }
        if (control->kind == ControlKind::ComboBox) {
            // Typed text that equals an item also selects it: with the items COM1 to COM8, "COM3"
            // selects item 2 and "COM12" selects none (-1). The first of equal items wins.
            auto item = std::ranges::find(control->items, text);
            control->selected = item == control->items.end()
                                    ? -1
                                    : static_cast<int32_t>(item - control->items.begin());
        }
        if (control->kind == ControlKind::Password) {
            // The old password is overwritten before the assignment, which may release its buffer
            // with the characters still in it.
            WipeSecret(control->text);
        }
        control->text = std::move(text);
    }
    OnChanged(std::string(id));
    return true;
}

bool Page::Check(std::string_view id, bool checked) {
    {
        std::lock_guard lock(mutex_);
        Control* control = Taking(id, {ControlKind::CheckBox});
        if (!control) {
            return false;
        }
        control->checked = checked;
    }
    OnChanged(std::string(id));
    return true;
}

bool Page::Choose(std::string_view id, int32_t item) {
    {
        std::lock_guard lock(mutex_);
        Control* control =
            Taking(id, {ControlKind::Choice, ControlKind::DropDownList, ControlKind::ComboBox});
        // The sign is tested before the cast, because -1 as a size_t would be a huge index.
        if (!control || item < 0 || static_cast<size_t>(item) >= control->items.size()) {
            return false;
        }
        control->selected = item;
        if (control->kind == ControlKind::ComboBox) {
            control->text = control->items[static_cast<size_t>(item)];
        }
    }
    OnChosen(std::string(id));
    return true;
}

bool Page::Click(std::string_view id) {
    {
        std::lock_guard lock(mutex_);
        if (!Taking(id, {ControlKind::Button})) {
            return false;
        }
    }
    OnClicked(std::string(id));
    return true;
}

bool Page::SelectRows(std::string_view id, const std::vector<size_t>& rows) {
    std::lock_guard lock(mutex_);
    Control* control = Taking(id, {ControlKind::ReportList});
    // The list itself decides whether the rows are acceptable; its answer is passed on.
    return control && control->list.Select(rows);
}

bool Page::ClickHeader(std::string_view id, size_t column) {
    std::lock_guard lock(mutex_);
    Control* control = Taking(id, {ControlKind::ReportList});
    if (!control || column >= control->list.columns().size()) {
        return false;
    }
    control->list.SortBy(column);
    return true;
}

bool Page::DoubleClick(std::string_view id, size_t row) {
    // SelectRows takes and releases the lock itself, so it is not held here, and a refused row
    // never reaches the hook.
    if (!SelectRows(id, {row})) {
        return false;
    }
    OnDoubleClicked(std::string(id));
    return true;
}

bool Page::PressDelete(std::string_view id) {
    {
        std::lock_guard lock(mutex_);
        if (!Taking(id, {ControlKind::ReportList})) {
            return false;
        }
    }
    OnDeletePressed(std::string(id));
    return true;
}

void Page::Add(Control control) {
    std::lock_guard lock(mutex_);
    controls_.push_back(std::move(control));
}

// Message comes through here, so it throws too on a page without a form. SetText, SetProgress and
// SetModified only skip their notification then, which lets a constructor use them.
Form& Page::form() const {
    if (!form_) {
        throw std::logic_error("page " + title_ + " belongs to no form");
    }
    return *form_;
}

std::string Page::Text(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return Find(id).text;
}

bool Page::SameText(std::string_view id, std::string_view other) const {
    std::lock_guard lock(mutex_);
    return Find(id).text == Find(other).text;
}

void Page::SetText(std::string_view id, std::string text) {
    {
        std::lock_guard lock(mutex_);
        Control& control = Find(id);
        if (control.kind == ControlKind::Password) {
            WipeSecret(control.text);
        }
        control.text = std::move(text);
    }
    // The form is notified after the lock is released, so whatever follows from it can read the
    // page again.
    if (form_) {
        form_->NotifyChanged();
    }
}

bool Page::Checked(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return Find(id).checked;
}

void Page::SetChecked(std::string_view id, bool checked) {
    std::lock_guard lock(mutex_);
    Find(id).checked = checked;
}

void Page::Enable(std::string_view id, bool enabled) {
    std::lock_guard lock(mutex_);
    Find(id).enabled = enabled;
}

int32_t Page::Selected(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return Find(id).selected;
}

void Page::SetItems(std::string_view id, std::vector<std::string> items) {
    std::lock_guard lock(mutex_);
    Control& control = Find(id);
    control.items = std::move(items);
    // An old index could point at a different item or past the end of the new list. The text of a
    // combo box is left as it was.
    control.selected = -1;
}

void Page::Select(std::string_view id, int32_t item) {
    std::lock_guard lock(mutex_);
    Control& control = Find(id);
    const bool valid = item >= 0 && static_cast<size_t>(item) < control.items.size();
    // An index outside the list counts as no selection, and a combo box then loses its text too.
    control.selected = valid ? item : -1;
    if (control.kind == ControlKind::ComboBox) {
        control.text = valid ? control.items[static_cast<size_t>(item)] : std::string();
    }
}

void Page::ShowComboText(std::string_view id, std::string text) {
    std::lock_guard lock(mutex_);
    Control& control = Find(id);
    auto item = std::ranges::find(control.items, text);
    control.selected =
        item == control.items.end() ? -1 : static_cast<int32_t>(item - control.items.begin());
    control.text = std::move(text);
}

std::optional<int64_t> Page::Number(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return WholeNumber(Find(id).text);
}

void Page::SetProgress(std::string_view id, int64_t value) {
    {
        std::lock_guard lock(mutex_);
        Control& control = Find(id);
        // With a range of 0 to 100, a value of 130 is stored as 100. The minimum must not exceed
        // the maximum.
        control.progress =
            std::clamp(value, control.progressRange.minimum, control.progressRange.maximum);
    }
    if (form_) {
        form_->NotifyChanged();
    }
}

// Returns a copy, which callers can walk without the lock; changes to the page's own list go
// through ChangeList.
ReportList Page::List(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return Find(id).list;
}

void Page::SetFocus(std::string_view id) {
    std::lock_guard lock(mutex_);
    // Going through Find makes an unknown identifier throw instead of becoming the focus.
    focus_ = Find(id).id;
}

void Page::SetModified(bool modified) {
    {
        std::lock_guard lock(mutex_);
        modified_ = modified;
    }
    if (form_) {
        form_->NotifyChanged();
    }
}

Answer Page::Message(const std::string& text, Buttons buttons, Icon icon,
                     const std::string& caption) const {
    return form().Message(text, buttons, icon, caption);
}

bool Page::CheckControls() {
    // The check has released the lock by the time the message is shown, so other threads can still
    // reach the controls while the box is open.
    std::optional<std::string> failure = FirstFailedCheck();
    if (!failure) {
        return true;
    }
    Message(*failure, Buttons::Ok, Icon::Warning);
    return false;
}

// Sets the focus on the control that failed.
std::optional<std::string> Page::FirstFailedCheck() {
    // Held for the whole walk, which is why the loop calls WholeNumber directly: Number would lock
    // the same mutex again.
    std::lock_guard lock(mutex_);
    for (const Control& control : controls_) {
        if (!TakesText(control.kind)) {
            continue;
        }
        // A limit of 0 means that the length is not checked.
        if (control.maxChars != 0 && CountCharacters(control.text) > control.maxChars) {
            focus_ = control.id;
            return Formatted(kTooManyCharacters, {std::to_string(control.maxChars)});
        }
        if (!control.range) {
            continue;
        }
        const std::optional<int64_t> number = WholeNumber(control.text);
        // Empty text gets a message of its own. Text that is no number, or one too long to parse,
        // gets the range message below, like a number outside the limits.
        if (control.text.empty()) {
            focus_ = control.id;
            return LoadString(kWholeNumberMessage);
        }
        if (!number || *number < control.range->minimum || *number > control.range->maximum) {
            focus_ = control.id;
            return Formatted(kNumberRangeMessage, {std::to_string(control.range->minimum),
                                                   std::to_string(control.range->maximum)});
        }
    }
    return std::nullopt;
}

// The caller holds the lock, except where no other thread can reach the page. The reference is
// good only while the lock is held, since Add can move the controls in memory.
Control& Page::Find(std::string_view id) {
    auto control = std::ranges::find(controls_, id, &Control::id);
    if (control == controls_.end()) {
        throw std::out_of_range("page " + title_ + " has no control " + std::string(id));
    }
    return *control;
}

const Control& Page::Find(std::string_view id) const {
    // Shares the lookup with the other overload; it changes nothing, and the result is const again
    // for the caller.
    return const_cast<Page*>(this)->Find(id);
}

// Returns null for input the control must refuse. As with Find, the caller holds the lock for as
// long as it uses the pointer.
Control* Page::Taking(std::string_view id, std::initializer_list<ControlKind> kinds) {
    auto control = std::ranges::find(controls_, id, &Control::id);
    if (control == controls_.end() || !control->enabled || control->readOnly ||
        std::ranges::find(kinds, control->kind) == kinds.end()) {
        return nullptr;
    }
    return &*control;
}

}  // namespace revovu::ui
