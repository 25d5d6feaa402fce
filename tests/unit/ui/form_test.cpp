// What every form does the same way: the toolkit's standard checks, which pages apply and when,
// the Apply button, the wizard's buttons, and a backend that shows no forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scripted_toolkit.h"
#include "ui/form.h"
#include "ui/page.h"

namespace revovu {
namespace {

using test::ScriptedToolkit;

// A page with one field for each kind of check and switches that make its hooks refuse. Its hooks
// leave traces, in opens and in the shared applied list, from which the tests read what the form
// called and in which order.
class SamplePage : public ui::Page {
  public:
    explicit SamplePage(std::string title) : Page(std::move(title)) {
        // The range is inclusive at both ends, and it also makes an empty field an error; "prefix"
        // below has no range and may stay empty.
        Add(ui::NumberControl("interval", "Interval:", 0, ui::NumberRange{1, 1000000}));
        Add(ui::EditControl("name", "Name:", 5));
        Add(ui::NumberControl("prefix", "Prefix:", 0, std::nullopt));
        ui::Control locked = ui::CheckBoxControl("locked", "Locked:");
        locked.enabled = false;
        Add(std::move(locked));
        // Without a valid starting value the standard check would refuse OK on a page the test
        // never touched.
        SetText("interval", "20");
    }
    // Not owned: SampleForm points it at its own list before any hook can run, and OnApply
    // dereferences it without a check.
    std::vector<std::string>* applied = nullptr;
    bool refuse = false;
    bool refuseNext = false;

  private:
    void OnOpen() override { opens++; }
    // Marking the page as modified is what enables the form's Apply button.
    void OnChanged(const std::string&) override { SetModified(true); }
    bool OnApply() override {
        // Noted before the answer is given, so a page that refuses still appears in the list.
        applied->push_back(title());
        return !refuse;
    }
    bool OnWizardNext() override { return !refuseNext; }

  public:
    int opens = 0;
};

class SampleForm : public ui::Form {
  public:
    SampleForm(ui::FormKind kind, std::shared_ptr<ui::Toolkit> toolkit)
        : Form(kind, "Sample", 0, std::move(toolkit)) {
        // The pages are members, so they are already constructed when the body adds them. The
        // order here fixes the indexes 0, 1 and 2 that ShowPage and activeIndex use.
        for (SamplePage* page : {&first, &second, &third}) {
            page->applied = &applied;
            AddPage(*page);
        }
    }
    using Form::SetWizardButtons;

    std::vector<std::string> applied;
    SamplePage first{"First"};
    SamplePage second{"Second"};
    SamplePage third{"Third"};
};

class Forms : public testing::Test {
  protected:
    std::shared_ptr<ScriptedToolkit> toolkit_ = std::make_shared<ScriptedToolkit>();
};

// What the toolkit says of a value the field cannot take, and where the focus goes.
TEST_F(Forms, StandardChecksRefuseWhatAFieldCannotTake) {
    struct Case {
        const char* field;
        const char* typed;
        const char* message;  // nullptr: taken
    };
    // The limit for "name" counts characters, not bytes: the five accented letters take ten bytes
    // and still pass.
    const Case cases[] = {
        {"interval", "0", "Enter a whole number from 1 to 1000000."},
        {"interval", "1000001", "Enter a whole number from 1 to 1000000."},
        {"interval", "99999999999999999999999", "Enter a whole number from 1 to 1000000."},
        {"interval", "", "Enter a whole number."},
        {"interval", "1", nullptr},
        {"interval", "1000000", nullptr},
        {"name", "abcdef", "Enter no more than 5 characters."},
        {"name", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9", nullptr},  // five characters
        {"prefix", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.typed);
        // A fresh toolkit for each case, so asked holds only the message of that case. It is
        // declared before the form and therefore outlives it.
        ScriptedToolkit toolkit;
        // The form wants a shared_ptr, but the toolkit is on the stack. The aliasing constructor
        // with an empty owner gives a pointer that never deletes it.
        SampleForm form(ui::FormKind::PropertySheet,
                        std::shared_ptr<ui::Toolkit>(std::shared_ptr<ui::Toolkit>(), &toolkit));
        form.Open();
        // Typing succeeds even for values that are out of range or too long; they are refused only
        // when OK runs the checks.
        ASSERT_TRUE(form.first.Type(c.field, c.typed));
        EXPECT_EQ(form.PressOk(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(toolkit.asked,
                      std::vector<std::string>{std::string("message: ") + c.message});
            EXPECT_EQ(form.first.focus(), c.field);
            EXPECT_FALSE(form.closed());
            EXPECT_TRUE(form.applied.empty()) << "no page applies after a failed check";
        }
    }
}

TEST_F(Forms, ControlsTakeOnlyWhatTheyCanShow) {
    SampleForm form(ui::FormKind::PropertySheet, toolkit_);
    form.Open();
    // Unlike a range error, a character that is not a digit is refused while typing and never
    // reaches the field.
    EXPECT_FALSE(form.first.Type("prefix", "+44")) << "digits only";
    EXPECT_FALSE(form.first.Type("prefix", "12a"));
    EXPECT_TRUE(form.first.Type("prefix", "0044"));
    EXPECT_EQ(form.first.Get("prefix").text, "0044");
    EXPECT_FALSE(form.first.Check("locked", true)) << "disabled";
    EXPECT_FALSE(form.first.Check("name", true)) << "not a check box";
    EXPECT_FALSE(form.first.Type("nothing", "x"));
}

TEST_F(Forms, OkAppliesThePagesShownInPageOrderAndClosesUnlessOneRefuses) {
    SampleForm form(ui::FormKind::PropertySheet, toolkit_);
    form.Open();
    // Jumps from the first page to the third, so the second never opens and must not apply.
    ASSERT_TRUE(form.ShowPage(2));
    form.third.refuse = true;
    EXPECT_FALSE(form.PressOk());
    EXPECT_FALSE(form.closed());
    // Pages that come before the refusing one have already applied, so First is in the list
    // although the form stays open, and it applies again on the next OK.
    EXPECT_EQ(form.applied, (std::vector<std::string>{"First", "Third"}))
        << "the second page was never shown";
    form.third.refuse = false;
    form.applied.clear();
    EXPECT_TRUE(form.PressOk());
    EXPECT_EQ(form.result(), ui::FormResult::Ok);
    EXPECT_EQ(form.applied, (std::vector<std::string>{"First", "Third"}));
    EXPECT_EQ(form.second.opens, 0);
    EXPECT_EQ(form.first.opens, 1) << "a page opens once";
}

TEST_F(Forms, ApplyIsEnabledWhileAPageHoldsChanges) {
    SampleForm form(ui::FormKind::PropertySheet, toolkit_);
    form.Open();
    EXPECT_FALSE(form.ApplyEnabled());
    // With no page modified the button is disabled, and pressing it must not reach OnApply.
    EXPECT_FALSE(form.PressApply());
    EXPECT_TRUE(form.applied.empty());
    form.first.Type("name", "x");
    EXPECT_TRUE(form.ApplyEnabled());
    EXPECT_TRUE(form.PressApply());
    EXPECT_FALSE(form.closed());
    // A successful Apply clears the modified mark, so the button is disabled again until the next
    // change.
    EXPECT_FALSE(form.ApplyEnabled());
    EXPECT_EQ(form.applied, std::vector<std::string>{"First"});
}

TEST_F(Forms, ALeftPageIsCheckedFirst) {
    SampleForm form(ui::FormKind::PropertySheet, toolkit_);
    form.Open();
    form.first.Type("interval", "0");
    // Leaving a page runs the same standard checks as OK: 0 is below the minimum of 1, so the form
    // stays on page 0, and 5 lets it go on.
    EXPECT_FALSE(form.ShowPage(1));
    EXPECT_EQ(form.activeIndex(), 0u);
    form.first.Type("interval", "5");
    EXPECT_TRUE(form.ShowPage(1));
}

// Next needs both the button and a true result from OnWizardNext. The buttons stay as last set
// when the page changes, so Back on the second page fails until SetWizardButtons is called again.
TEST_F(Forms, AWizardGoesOnOnlyWithItsButtonsAndItsPagesConsent) {
    SampleForm wizard(ui::FormKind::Wizard, toolkit_);
    wizard.Open();
    EXPECT_FALSE(wizard.PressNext()) << "no Next button yet";
    wizard.SetWizardButtons({.back = false, .next = true, .finish = false});
    wizard.first.refuseNext = true;
    EXPECT_FALSE(wizard.PressNext());
    EXPECT_EQ(wizard.activeIndex(), 0u);
    wizard.first.refuseNext = false;
    EXPECT_TRUE(wizard.PressNext());
    EXPECT_EQ(wizard.activeIndex(), 1u);
    EXPECT_FALSE(wizard.PressBack()) << "no Back button";
    EXPECT_FALSE(wizard.PressOk()) << "a wizard has no OK";
    EXPECT_FALSE(wizard.PressFinish());
    wizard.SetWizardButtons({.back = true, .next = false, .finish = true});
    EXPECT_TRUE(wizard.PressBack());
    EXPECT_EQ(wizard.activeIndex(), 0u);
    // Finish closes the wizard from the first page too, since only the button decides here, and
    // OnApply is never called.
    EXPECT_TRUE(wizard.PressFinish());
    EXPECT_EQ(wizard.result(), ui::FormResult::Ok);
    EXPECT_TRUE(wizard.applied.empty()) << "a wizard's pages act on Next and Finish";
}

TEST_F(Forms, ABackendThatShowsNoFormsCancelsThemUnopened) {
    SampleForm form(ui::FormKind::PropertySheet, std::make_shared<ui::HeadlessToolkit>());
    EXPECT_EQ(ui::RunModal(form), ui::FormResult::Cancel);
    // The form is cancelled before any page opens, so OnOpen does not run and later presses find
    // it closed.
    EXPECT_EQ(form.first.opens, 0);
    EXPECT_FALSE(form.PressOk()) << "closed";
}

TEST_F(Forms, AScriptThatLeavesTheFormOpenIsCancelledAndNoted) {
    // The script types but presses no button. When its steps run out, RunModal returns Cancel and
    // the toolkit adds a "left open" entry, so an incomplete script shows up in the test.
    toolkit_->forms = {{test::act::Type("name", "x")}};
    SampleForm form(ui::FormKind::PropertySheet, toolkit_);
    EXPECT_EQ(ui::RunModal(form), ui::FormResult::Cancel);
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{"form: Sample", "left open: Sample"}));
}

}  // namespace
}  // namespace revovu
