// The three SIM dialogs: PIN, PUK and change PIN. Each is modal with OK and Cancel; the codes
// are typed into password fields of at most 20 characters, and what the fields held is
// overwritten once the answer is taken, and when the dialog ends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui_toolkit.h"
#include "ui/form.h"
#include "ui/page.h"

namespace revovu::ui {

inline constexpr size_t kSimCodeChars = 20;

// A new PIN and its confirmation must be equal for OK; otherwise both are emptied and the new
// PIN focused, with the mismatch message if told.
struct ConfirmationRule {
    std::string field;
    std::string confirmation;
    bool tell = false;
};

class SimCodesPage : public Page {
  public:
    SimCodesPage(std::string title, std::optional<ConfirmationRule> rule);

  private:
    friend class SimDialog;
    bool OnApply() override;

    std::optional<ConfirmationRule> rule_;
};

class SimDialog : public Form {
  public:
    Page& content() { return page_; }

  protected:
    SimDialog(unsigned caption, std::optional<ConfirmationRule> rule,
              std::shared_ptr<Toolkit> toolkit);
    void AddField(Control control) { page_.Add(std::move(control)); }
    // "Save:", ticked.
    void AddSaveBox();
    bool Accepted() const { return result() == FormResult::Ok; }
    bool Ticked(std::string_view id) const { return page_.Checked(id); }
    // The field's text after OK, else nothing; the field is overwritten either way.
    std::string TakeSecret(std::string_view id);
    void ClearField(std::string_view id) { page_.SetText(id, ""); }

  private:
    SimCodesPage page_;
};

// The PIN is accepted as typed.
class PinDialog : public SimDialog {
  public:
    explicit PinDialog(const std::string& prompt, std::shared_ptr<Toolkit> toolkit = nullptr);
    // Once it ended: ok, the PIN and the save choice after OK.
    PinAnswer TakeAnswer();
};

class PukDialog : public SimDialog {
  public:
    explicit PukDialog(const std::string& prompt, std::shared_ptr<Toolkit> toolkit = nullptr);
    PukAnswer TakeAnswer();
};

struct ChangePinAnswer {
    bool ok = false;
    std::string oldPin;
    std::string newPin;
    bool save = true;
};

class ChangePinDialog : public SimDialog {
  public:
    explicit ChangePinDialog(std::shared_ptr<Toolkit> toolkit = nullptr);
    ChangePinAnswer TakeAnswer();
};

// A backend that shows forms asks for the SIM's PIN and PUK with these dialogs.
class DialogToolkit : public Toolkit {
  public:
    PinAnswer AskPin(const std::string& prompt) override;
    PukAnswer AskPuk(const std::string& prompt) override;

  private:
    // This toolkit for the dialogs it shows, not owned by them.
    std::shared_ptr<Toolkit> Self() { return {std::shared_ptr<Toolkit>(), this}; }
};

}  // namespace revovu::ui
