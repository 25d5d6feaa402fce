/*
 * Makes the wizard or sheet window by the form's kind and keeps a call to its ShowModel, which a
 * plain QDialog does not have.
 */
#include "ui/qt/form_window.h"

#include "ui/qt/sheet_window.h"
#include "ui/qt/wizard_window.h"

namespace revovu::ui::qt {

FormWindow::FormWindow(Form& form, QWidget* parent) {
    if (form.kind() == FormKind::Wizard) {
        auto wizard = std::make_unique<WizardWindow>(form, parent);
        // The raw pointer stays valid after the move, as dialog_ then owns the same window.
        show_ = [window = wizard.get()] { window->ShowModel(); };
        dialog_ = std::move(wizard);
    } else {
        auto sheet = std::make_unique<SheetWindow>(form, parent);
        show_ = [window = sheet.get()] { window->ShowModel(); };
        dialog_ = std::move(sheet);
    }
}

FormWindow::~FormWindow() = default;

void FormWindow::ShowModel() {
    show_();
}

}  // namespace revovu::ui::qt
