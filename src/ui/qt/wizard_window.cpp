#include "ui/qt/wizard_window.h"

#include <QAbstractButton>
#include <QVBoxLayout>
#include <QWizardPage>

#include "platform/string_table.h"
#include "ui/qt/qt_text.h"
#include "ui/strings.h"

namespace revovu::ui::qt {

WizardWindow::WizardWindow(Form& form, QWidget* parent) : QWizard(parent), form_(form) {
    setWindowTitle(ToQt(form.caption()));
    setObjectName("form");
    // Every button is there on every page; the form's pages enable them.
    setOptions(QWizard::HaveFinishButtonOnEarlyPages | QWizard::HaveNextButtonOnLastPage |
               QWizard::NoDefaultButton);
    setButtonText(QWizard::BackButton, ToQt(LoadString(kBackButton)));
    setButtonText(QWizard::NextButton, ToQt(LoadString(kNextButton)));
    setButtonText(QWizard::FinishButton, ToQt(LoadString(kFinishButton)));
    setButtonText(QWizard::CancelButton, ToQt(LoadString(kCancelButton)));
    auto acted = [this] { ShowModel(); };
    for (size_t i = 0; i < form.pageCount(); ++i) {
        auto* page = new QWizardPage(this);
        page->setTitle(ToQt(form.page(i).title()));
        auto* layout = new QVBoxLayout(page);
        pages_.push_back(new PageView(form.page(i), acted, page));
        layout->addWidget(pages_.back());
        setPage(static_cast<int>(i), page);
    }
    connect(this, &QWizard::currentIdChanged, this, &WizardWindow::PageChanged);
    binding_ = std::make_unique<FormBinding>(form, *this, acted);
}

void WizardWindow::ShowModel() {
    if (form_.closed()) {
        // The form has checked its page already: the wizard's own done would ask again.
        QDialog::done(form_.result() == FormResult::Ok ? Accepted : Rejected);
        return;
    }
    for (PageView* page : pages_) {
        if (page->page().opened()) {
            page->ShowModel();
        }
    }
    ShowButtons();
}

bool WizardWindow::validateCurrentPage() {
    const bool moved = form_.PressNext();
    ShowModel();
    return moved;
}

void WizardWindow::accept() {
    form_.PressFinish();
    ShowModel();
}

void WizardWindow::reject() {
    form_.PressCancel();
    ShowModel();
}

void WizardWindow::PageChanged(int id) {
    // Back was pressed (Next has moved the form already).
    if (id >= 0 && static_cast<size_t>(id) < form_.activeIndex()) {
        form_.PressBack();
    }
    ShowModel();
}

// After the wizard's own update of its buttons, which knows nothing of the form's rules.
void WizardWindow::ShowButtons() {
    const WizardButtons buttons = form_.wizardButtons();
    button(QWizard::BackButton)->setEnabled(buttons.back && currentId() > 0);
    button(QWizard::NextButton)->setEnabled(buttons.next);
    button(QWizard::FinishButton)->setEnabled(buttons.finish);
}

}  // namespace revovu::ui::qt
