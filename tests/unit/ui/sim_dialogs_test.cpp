// The PIN, PUK and change-PIN dialogs: what OK takes, the confirmation loops, and the codes
// overwritten once taken.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/secret_text.h"
#include "scripted_toolkit.h"
#include "ui/sim_dialogs.h"

namespace revovu {
namespace {

using test::ScriptedToolkit;
namespace act = test::act;

// ScriptedToolkit notes a message box in asked with the prefix "message: ", so the constant is
// compared as a whole entry.
const std::string kMismatch =
    "message: The PIN and its confirmation are not identical. The confirmation must be the same "
    "as the PIN.";

class SimDialogs : public testing::Test {
  protected:
    std::shared_ptr<ScriptedToolkit> toolkit_ = std::make_shared<ScriptedToolkit>();
};

// With 1234 against 1243, OK is refused, both PIN fields are emptied and the focus returns to the
// first, while the PUK stays so that it need not be typed again.
TEST_F(SimDialogs, APukWhosePinAndConfirmationDifferNeverEndsWithOk) {
    toolkit_->forms = {{act::Type("puk", "12345678"), act::Type("pin", "1234"),
                        act::Type("confirmation", "1243"), act::Ok(), act::ExpectText("pin", ""),
                        act::ExpectText("confirmation", ""), act::ExpectText("puk", "12345678"),
                        [](ui::Form& f) { EXPECT_EQ(f.activePage().focus(), "pin"); }}};
    const ui::PukAnswer answer = toolkit_->AskPuk("Enter the PUK.");
    EXPECT_FALSE(answer.ok);
    // The field still held the PUK when the script ran out, but an answer that is not ok must
    // carry no codes.
    EXPECT_TRUE(answer.puk.empty());
    EXPECT_TRUE(answer.newPin.empty());
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: PUK", kMismatch, "refused: ok", "left open: PUK"}));
}

// The first round fails with 1234 against 9999. The second types only the PIN pair, as the PUK
// survived the refusal, and the answer holds 4321 from that round.
TEST_F(SimDialogs, APukDialogAsksAgainUntilTheConfirmationMatches) {
    toolkit_->forms = {{act::Type("puk", "12345678"), act::Type("pin", "1234"),
                        act::Type("confirmation", "9999"), act::Ok(), act::Type("pin", "4321"),
                        act::Type("confirmation", "4321"), act::Check("save", false), act::Ok()}};
    const ui::PukAnswer answer = toolkit_->AskPuk("Enter the PUK.");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.puk, "12345678");
    EXPECT_EQ(answer.newPin, "4321");
    EXPECT_FALSE(answer.save);
}

TEST_F(SimDialogs, AChangedPinThatDiffersFromItsConfirmationIsAskedAgainWithoutAMessage) {
    toolkit_->forms = {{act::Type("oldPin", "1234"), act::Type("newPin", "5678"),
                        act::Type("confirmation", "5687"), act::Ok(), act::ExpectText("newPin", ""),
                        act::ExpectText("confirmation", ""),
                        [](ui::Form& f) { EXPECT_EQ(f.activePage().focus(), "newPin"); },
                        act::Type("newPin", "5678"), act::Type("confirmation", "5678"), act::Ok()}};
    // Run by hand rather than through the toolkit: TakeAnswer comes after RunModal, when the form
    // has closed and its result is known.
    ui::ChangePinDialog dialog(toolkit_);
    ui::RunModal(dialog);
    const ui::ChangePinAnswer answer = dialog.TakeAnswer();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.oldPin, "1234");
    EXPECT_EQ(answer.newPin, "5678");
    // Unlike the PUK dialog, this one shows no message on a mismatch; the refused OK is the only
    // trace between opening and success.
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{"form: Change PIN", "refused: ok"}));
}

TEST_F(SimDialogs, TheFieldsAreEmptiedOnceTheAnswerIsTaken) {
    toolkit_->forms = {act::EnterPin("1234", false)};
    ui::PinDialog dialog("Enter the PIN.", toolkit_);
    EXPECT_EQ(dialog.content().Get("prompt").text, "Enter the PIN.");
    ui::RunModal(dialog);
    const ui::PinAnswer answer = dialog.TakeAnswer();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.pin, "1234");
    EXPECT_FALSE(answer.save);
    // TakeAnswer moves the code out for good: the answer has 1234 and the field is left empty, so
    // a second call could not return the code.
    EXPECT_EQ(dialog.content().Get("pin").text, "");
}

TEST_F(SimDialogs, ACancelledDialogGivesNoCode) {
    toolkit_->forms = {{act::Type("pin", "1234"), act::Cancel()}};
    ui::PinDialog dialog("Enter the PIN.", toolkit_);
    ui::RunModal(dialog);
    const ui::PinAnswer answer = dialog.TakeAnswer();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.pin, "");
    // The typed PIN is wiped from the field after a cancel as well, although the answer never
    // contained it.
    EXPECT_EQ(dialog.content().Get("pin").text, "");
}

TEST(SecretText, AWipedSecretLeavesZerosInItsBuffer) {
    std::string pin = "12345678901234567890123";  // beyond the string's inner buffer
    // Address and size are noted before the wipe, because afterwards the string reports itself as
    // empty. With 23 characters the text lies on the heap in common library implementations.
    const char* bytes = pin.data();
    const size_t size = pin.size();
    WipeSecret(pin);
    EXPECT_TRUE(pin.empty());
    // Must hold before the loop reads through bytes: if the string had given up its buffer, the
    // old pointer would be dangling. ASSERT ends the test in that case.
    ASSERT_EQ(pin.data(), bytes);
    for (size_t i = 0; i < size; ++i) {
        EXPECT_EQ(bytes[i], '\0') << i;
    }
}

}  // namespace
}  // namespace revovu
