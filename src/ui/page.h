// One page of a form: its controls, what the person does with them, and the hooks through
// which a page of the settings sheet, the port wizard or the service sheet acts. A page
// belongs to the form it was added to; its hooks run on that form's thread. Its controls may
// also be changed by a thread of the page's own (the device properties' refresh), so they are
// read and written under the page's lock, and a backend renders a copy.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_toolkit.h"
#include "ui/control.h"

namespace revovu::ui {

class Form;

class Page {
  public:
    explicit Page(std::string title);
    // Overwrites what the password fields held.
    virtual ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    const std::string& title() const { return title_; }
    std::vector<Control> Controls() const;
    // Throws std::out_of_range for an identifier the page does not have.
    Control Get(std::string_view id) const;
    std::string focus() const;
    bool modified() const;
    // Shown at least once in its form.
    bool opened() const { return opened_; }

    // What the person does. False when the control does not take it: no such control, one of
    // another kind, disabled or read-only, a row past the end, or text with other characters
    // than digits for a digits-only edit.
    bool Type(std::string_view id, std::string text);
    bool Check(std::string_view id, bool checked);
    bool Choose(std::string_view id, int32_t item);
    bool Click(std::string_view id);
    bool SelectRows(std::string_view id, const std::vector<size_t>& rows);
    // Sorts the list by that column.
    bool ClickHeader(std::string_view id, size_t column);
    // Selects the row, then acts on it.
    bool DoubleClick(std::string_view id, size_t row);
    bool PressDelete(std::string_view id);

  protected:
    virtual void OnOpen() {}
    virtual void OnSetActive() {}
    // After the person typed into a control or ticked it.
    virtual void OnChanged(const std::string& id) { (void)id; }
    // After the person chose an item of a list; a change like any other unless a page tells
    // the two apart.
    virtual void OnChosen(const std::string& id) { OnChanged(id); }
    virtual void OnClicked(const std::string& id) { (void)id; }
    virtual void OnDoubleClicked(const std::string& id) { (void)id; }
    virtual void OnDeletePressed(const std::string& id) { (void)id; }
    // Whether the page may be left (another page, OK, Apply, Next, Finish): the toolkit's
    // standard checks unless a page adds its own.
    virtual bool OnKillActive() { return CheckControls(); }
    // False refuses: the form stays open.
    virtual bool OnApply() { return true; }
    virtual void OnCancel() {}
    virtual bool OnWizardNext() { return true; }
    virtual bool OnWizardFinish() { return true; }

    void Add(Control control);
    Form& form() const;

    std::string Text(std::string_view id) const;
    // Compares two texts without copying them (they may be secrets).
    bool SameText(std::string_view id, std::string_view other) const;
    void SetText(std::string_view id, std::string text);
    bool Checked(std::string_view id) const;
    void SetChecked(std::string_view id, bool checked);
    void Enable(std::string_view id, bool enabled);
    int32_t Selected(std::string_view id) const;
    void SetItems(std::string_view id, std::vector<std::string> items);
    // Selects the item (-1 for none); a combo box shows it as its text.
    void Select(std::string_view id, int32_t item);
    // A combo box's text, with the item of that text selected (none if no item has it).
    void ShowComboText(std::string_view id, std::string text);
    // The whole number a number edit holds; nothing for an empty or too long text.
    std::optional<int64_t> Number(std::string_view id) const;
    void SetProgress(std::string_view id, int64_t value);
    ReportList List(std::string_view id) const;
    // Runs change on the list under the page's lock.
    template <typename Change>
    auto ChangeList(std::string_view id, Change change) {
        std::lock_guard lock(mutex_);
        return change(Find(id).list);
    }
    void SetFocus(std::string_view id);
    void SetModified(bool modified);
    Answer Message(const std::string& text, Buttons buttons, Icon icon,
                   const std::string& caption = "") const;
    // The toolkit's standard checks, in the order of the controls: no edit holds more than
    // its limit, every ranged number edit a whole number in its range. The first failure is
    // shown and focused.
    bool CheckControls();

  private:
    friend class Form;

    Control& Find(std::string_view id);
    const Control& Find(std::string_view id) const;
    // The control if it takes input of one of those kinds now; under the lock.
    Control* Taking(std::string_view id, std::initializer_list<ControlKind> kinds);
    std::optional<std::string> FirstFailedCheck();

    std::string title_;
    Form* form_ = nullptr;
    bool opened_ = false;
    mutable std::mutex mutex_;
    std::vector<Control> controls_;
    std::string focus_;
    bool modified_ = false;
};

}  // namespace revovu::ui
