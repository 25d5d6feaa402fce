/*
 * Shows a form as a dialog, with its pages as tabs for a property sheet and stacked in one layout
 * otherwise. Buttons and tab changes go to the form first, and ShowModel then brings the window in
 * line with whatever the form decided. The window therefore closes only once the form says it is
 * closed.
 */
#include "ui/qt/sheet_window.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/string_table.h"
#include "ui/qt/qt_text.h"
#include "ui/strings.h"

namespace revovu::ui::qt {

SheetWindow::SheetWindow(Form& form, QWidget* parent) : QDialog(parent), form_(form) {
    setWindowTitle(ToQt(form.caption()));
    setObjectName("form");
    auto* layout = new QVBoxLayout(this);
    auto acted = [this] { ShowModel(); };
    if (form.kind() == FormKind::PropertySheet) {
        tabs_ = new QTabWidget(this);
        for (size_t i = 0; i < form.pageCount(); ++i) {
            pages_.push_back(new PageView(form.page(i), acted, tabs_));
            tabs_->addTab(pages_.back(), ToQt(form.page(i).title()));
        }
        // Connected after the tabs are added: adding the first one emits currentChanged, which
        // would call ShowPage while the window is still being built.
        connect(tabs_, &QTabWidget::currentChanged, this, &SheetWindow::TabChosen);
        layout->addWidget(tabs_);
    } else {
        for (size_t i = 0; i < form.pageCount(); ++i) {
            pages_.push_back(new PageView(form.page(i), acted, this));
            layout->addWidget(pages_.back());
        }
    }
    AddButtons();
    binding_ = std::make_unique<FormBinding>(form, *this, acted);
}

void SheetWindow::AddButtons() {
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(ToQt(LoadString(kOkButton)), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Press(&Form::PressOk); });
    if (form_.kind() != FormKind::Notice) {
        QPushButton* cancel =
            buttons->addButton(ToQt(LoadString(kCancelButton)), QDialogButtonBox::RejectRole);
        cancel->setObjectName("cancel");
        // Goes through reject, the same path as Escape and the close button.
        connect(cancel, &QPushButton::clicked, this, &SheetWindow::reject);
    }
    // Other kinds leave apply_ null, which ShowModel checks for.
    if (form_.kind() == FormKind::PropertySheet) {
        apply_ = buttons->addButton(ToQt(LoadString(kApplyButton)), QDialogButtonBox::ApplyRole);
        apply_->setObjectName("apply");
        connect(apply_, &QPushButton::clicked, this, [this] { Press(&Form::PressApply); });
    }
    layout()->addWidget(buttons);
}

void SheetWindow::ShowModel() {
    if (form_.closed()) {
        done(form_.result() == FormResult::Ok ? Accepted : Rejected);
        return;
    }
    if (tabs_ != nullptr) {
        // Without the blocker, setCurrentIndex would emit currentChanged and TabChosen would call
        // back into the form. If the form stays on page 0 after a click on tab 2, this line puts
        // the tab back to 0.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(static_cast<int>(form_.activeIndex()));
    }
    for (PageView* page : pages_) {
        if (page->page().opened()) {
            page->ShowModel();
        }
    }
    if (apply_ != nullptr) {
        apply_->setEnabled(form_.ApplyEnabled());
    }
}

// QDialog::reject is not called, as it would close the window without asking the form.
void SheetWindow::reject() {
    // A notice has no Cancel: Escape and the close button press its OK.
    if (form_.kind() == FormKind::Notice) {
        Press(&Form::PressOk);
        return;
    }
    form_.PressCancel();
    ShowModel();
}

// The result of the press is not needed: ShowModel reads from the form whether it has closed.
void SheetWindow::Press(bool (Form::*press)()) {
    (form_.*press)();
    ShowModel();
}

void SheetWindow::TabChosen(int index) {
    // Tabs were added in page order, so the tab's index is the page's index.
    form_.ShowPage(static_cast<size_t>(index));
    ShowModel();
}

}  // namespace revovu::ui::qt
