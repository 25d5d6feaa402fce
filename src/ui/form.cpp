/*
 * Carries out the buttons of a modal form, testing its kind, its state and the active page before
 * anything changes. The active page must agree before OK, Apply, Next, Finish or a change of tab
 * goes on; Back, Cancel and Activate do not ask it. A page is opened when it first becomes active,
 * and pages never opened are neither applied nor cancelled.
 */
#include "ui/form.h"

#include <algorithm>

namespace revovu::ui {

Form::Form(FormKind kind, std::string caption, int32_t parent, std::shared_ptr<Toolkit> toolkit)
    : kind_(kind),
      caption_(std::move(caption)),
      parent_(parent),
      toolkit_(toolkit ? std::move(toolkit) : CurrentToolkit()) {}

bool Form::ApplyEnabled() const {
    return kind_ == FormKind::PropertySheet &&
           std::ranges::any_of(pages_, [](const Page* page) { return page->modified(); });
}

void Form::Open() {
    // A form without pages stays unopened, so its presses are refused and RunModal ends it as
    // cancelled.
    if (opened_ || pages_.empty()) {
        return;
    }
    opened_ = true;
    ActivateIndex(0);
}

bool Form::ShowPage(size_t index) {
    if (kind_ != FormKind::PropertySheet || !Showing() || index >= pages_.size()) {
        return false;
    }
    if (index != active_ && !LeaveActivePage()) {
        return false;
    }
    ActivateIndex(index);
    return true;
}

bool Form::PressOk() {
    // The operands run in order, each only if those before it passed. When the second page refuses
    // to apply, the first has already applied and the form stays open.
    if (kind_ == FormKind::Wizard || !Showing() || !LeaveActivePage() || !ApplyOpenedPages()) {
        return false;
    }
    Close(FormResult::Ok);
    return true;
}

bool Form::PressApply() {
    if (!ApplyEnabled() || !Showing() || !LeaveActivePage() || !ApplyOpenedPages()) {
        return false;
    }
    for (Page* page : pages_) {
        page->SetModified(false);
    }
    return true;
}

void Form::PressCancel() {
    // RunModal calls PressCancel after every showing, so a form already closed with OK must keep
    // its result.
    if (closed()) {
        return;
    }
    for (Page* page : pages_) {
        if (page->opened()) {
            page->OnCancel();
        }
    }
    Close(FormResult::Cancel);
}

bool Form::PressNext() {
    if (kind_ != FormKind::Wizard || !Showing() || !wizardButtons_.next ||
        active_ + 1 >= pages_.size() || !LeaveActivePage() || !activePage().OnWizardNext()) {
        return false;
    }
    ActivateIndex(active_ + 1);
    return true;
}

bool Form::PressBack() {
    if (kind_ != FormKind::Wizard || !Showing() || !wizardButtons_.back || active_ == 0) {
        return false;
    }
    ActivateIndex(active_ - 1);
    return true;
}

bool Form::PressFinish() {
    if (kind_ != FormKind::Wizard || !Showing() || !wizardButtons_.finish || !LeaveActivePage() ||
        !activePage().OnWizardFinish()) {
        return false;
    }
    Close(FormResult::Ok);
    return true;
}

void Form::SetChangeListener(std::function<void()> listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void Form::Activate(Page& page) {
    auto found = std::ranges::find(pages_, &page);
    // A page of another form is ignored. The page in front is not asked to let go, so a page whose
    // apply failed can always come forward.
    if (found != pages_.end()) {
        ActivateIndex(static_cast<size_t>(found - pages_.begin()));
    }
}

void Form::SetWizardButtons(WizardButtons buttons) {
    wizardButtons_ = buttons;
    NotifyChanged();
}

void Form::NotifyChanged() const {
    std::function<void()> listener;
    {
        // The listener is copied under the lock and called outside it, so it may itself set a
        // listener or announce a change without a deadlock.
        std::lock_guard lock(listenerMutex_);
        listener = listener_;
    }
    if (listener) {
        listener();
    }
}

void Form::AddPage(Page& page) {
    page.form_ = this;
    pages_.push_back(&page);
}

void Form::ActivateIndex(size_t index) {
    active_ = index;
    Page& page = activePage();
    if (!page.opened_) {
        // Set before OnOpen, so that activating the page from there does not open it twice.
        page.opened_ = true;
        page.OnOpen();
    }
    page.OnSetActive();
    NotifyChanged();
}

bool Form::LeaveActivePage() {
    return activePage().OnKillActive();
}

bool Form::ApplyOpenedPages() {
    for (Page* page : pages_) {
        if (page->opened() && !page->OnApply()) {
            return false;
        }
    }
    return true;
}

void Form::Close(FormResult result) {
    result_ = result;
    NotifyChanged();
}

FormResult RunModal(Form& form) {
    form.toolkit().ShowModal(form);
    form.PressCancel();
    return form.result();
}

}  // namespace revovu::ui
