// The window of a form: a QWizard for a wizard, a QDialog for every other kind.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "ui/form.h"

namespace revovu::ui::qt {

// The window, made before the form opens; show it with ShowModel once it has.
class FormWindow {
  public:
    FormWindow(Form& form, QWidget* parent);
    ~FormWindow();
    QDialog& dialog() const { return *dialog_; }
    void ShowModel();

  private:
    std::unique_ptr<QDialog> dialog_;
    std::function<void()> show_;
};

}  // namespace revovu::ui::qt
