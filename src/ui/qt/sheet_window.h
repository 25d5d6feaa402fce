// A property sheet (a tab per page, OK, Cancel and Apply), a dialog (one page, OK and Cancel)
// or a notice (one page, OK) as a Qt dialog.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "ui/form.h"
#include "ui/qt/form_binding.h"
#include "ui/qt/page_view.h"

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace revovu::ui::qt {

class SheetWindow : public QDialog {
  public:
    SheetWindow(Form& form, QWidget* parent);

    // Shows the form as the model holds it; closes the window once the form has closed.
    void ShowModel();

  protected:
    void reject() override;

  private:
    void AddButtons();
    void Press(bool (Form::*press)());
    void TabChosen(int index);

    Form& form_;
    QTabWidget* tabs_ = nullptr;
    std::vector<PageView*> pages_;
    QPushButton* apply_ = nullptr;
    std::unique_ptr<FormBinding> binding_;
};

}  // namespace revovu::ui::qt
