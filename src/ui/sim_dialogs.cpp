/*
 * Builds the SIM dialogs from one shared base, checks a new PIN against its confirmation on OK,
 * and hands over what was typed. A caller constructs a dialog, runs it modally and then takes the
 * answer once, because taking it empties the code fields. The field ids link the parts: the rule,
 * the controls and TakeAnswer must use the same ones.
 */
#include "ui/sim_dialogs.h"

#include "platform/string_table.h"
#include "ui/strings.h"

namespace revovu::ui {

SimCodesPage::SimCodesPage(std::string title, std::optional<ConfirmationRule> rule)
    : Page(std::move(title)), rule_(std::move(rule)) {}

// Without a rule any input is accepted. On a mismatch only the two fields of the rule are emptied,
// so a PUK or an old PIN typed beside them does not have to be entered again.
bool SimCodesPage::OnApply() {
    if (!rule_ || SameText(rule_->field, rule_->confirmation)) {
        return true;
    }
    // PukDialog asks for the message; ChangePinDialog does not, so there the emptied fields are
    // the only sign of a mismatch.
    if (rule_->tell) {
        Message(LoadString(kPinMismatch), Buttons::Ok, Icon::Warning);
    }
    SetText(rule_->field, "");
    SetText(rule_->confirmation, "");
    SetFocus(rule_->field);
    return false;
}

SimDialog::SimDialog(unsigned caption, std::optional<ConfirmationRule> rule,
                     std::shared_ptr<Toolkit> toolkit)
    : Form(FormKind::Dialog, LoadString(caption), 0, std::move(toolkit)),
      page_(LoadString(caption), std::move(rule)) {
    AddPage(page_);
}

std::string SimDialog::TakeSecret(std::string_view id) {
    // Must come before the overwrite below. A second call for the same field gives an empty
    // string.
    std::string secret = Accepted() ? page_.Text(id) : std::string();
    page_.SetText(id, "");
    return secret;
}

void SimDialog::AddSaveBox() {
    Control save = CheckBoxControl("save", LoadString(kSaveLabel));
    // Set before the control is moved into the page; afterwards this local must not be used.
    save.checked = true;
    page_.Add(std::move(save));
}

PinDialog::PinDialog(const std::string& prompt, std::shared_ptr<Toolkit> toolkit)
    : SimDialog(kPinCaption, std::nullopt, std::move(toolkit)) {
    AddField(TextControl("prompt", prompt));
    AddField(PasswordControl("pin", LoadString(kPinLabel), kSimCodeChars));
    AddSaveBox();
}

PinAnswer PinDialog::TakeAnswer() {
    PinAnswer answer;
    answer.pin = TakeSecret("pin");
    answer.ok = Accepted();
    // Reports the box as it stands, even after Cancel, so ok has to be looked at first.
    answer.save = Ticked("save");
    return answer;
}

PukDialog::PukDialog(const std::string& prompt, std::shared_ptr<Toolkit> toolkit)
    : SimDialog(kPukCaption, ConfirmationRule{"pin", "confirmation", true}, std::move(toolkit)) {
    // The PUK is not part of the rule. If 1234 is confirmed as 1243, both PIN fields are emptied
    // and the PUK stays.
    AddField(TextControl("prompt", prompt));
    AddField(PasswordControl("puk", LoadString(kPukLabel), kSimCodeChars));
    AddField(TextControl("newPinNote", LoadString(kEnterNewPin)));
    AddField(PasswordControl("pin", LoadString(kPinLabel), kSimCodeChars));
    AddField(PasswordControl("confirmation", LoadString(kConfirmationLabel), kSimCodeChars));
    AddSaveBox();
}

PukAnswer PukDialog::TakeAnswer() {
    PukAnswer answer;
    answer.puk = TakeSecret("puk");
    answer.newPin = TakeSecret("pin");
    // After OK the confirmation equals the new PIN, so it is cleared and not returned.
    ClearField("confirmation");
    answer.ok = Accepted();
    answer.save = Ticked("save");
    return answer;
}

ChangePinDialog::ChangePinDialog(std::shared_ptr<Toolkit> toolkit)
    : SimDialog(kChangePinCaption, ConfirmationRule{"newPin", "confirmation", false},
                std::move(toolkit)) {
    AddField(TextControl("oldPinIntro", LoadString(kOldPinIntro)));
    AddField(PasswordControl("oldPin", LoadString(kOldPinLabel), kSimCodeChars));
    AddField(TextControl("newPinIntro", LoadString(kNewPinIntro)));
    AddField(PasswordControl("newPin", LoadString(kNewPinLabel), kSimCodeChars));
    AddField(PasswordControl("confirmation", LoadString(kConfirmationLabel), kSimCodeChars));
    AddSaveBox();
}

ChangePinAnswer ChangePinDialog::TakeAnswer() {
    ChangePinAnswer answer;
    answer.oldPin = TakeSecret("oldPin");
    answer.newPin = TakeSecret("newPin");
    // Cleared separately because the answer has no member for it and TakeSecret is therefore never
    // called on it.
    ClearField("confirmation");
    answer.ok = Accepted();
    answer.save = Ticked("save");
    return answer;
}

// The result of RunModal is not needed, since TakeAnswer reads it from the dialog. The dialog is
// local and gone before this returns, so the unowned toolkit pointer it was given is not kept past
// the call.
PinAnswer DialogToolkit::AskPin(const std::string& prompt) {
    PinDialog dialog(prompt, Self());
    RunModal(dialog);
    return dialog.TakeAnswer();
}

PukAnswer DialogToolkit::AskPuk(const std::string& prompt) {
    PukDialog dialog(prompt, Self());
    RunModal(dialog);
    return dialog.TakeAnswer();
}

}  // namespace revovu::ui
