// A wizard form as a QWizard: a QWizardPage per page, and Back, Next and Finish enabled as the
// form's pages set them. Next and Finish ask the form, which may keep its page.
#pragma once

#include <QWizard>
#include <memory>
#include <vector>

#include "ui/form.h"
#include "ui/qt/form_binding.h"
#include "ui/qt/page_view.h"

namespace revovu::ui::qt {

class WizardWindow : public QWizard {
  public:
    WizardWindow(Form& form, QWidget* parent);

    void ShowModel();

  protected:
    bool validateCurrentPage() override;
    void accept() override;
    void reject() override;

  private:
    void PageChanged(int id);
    void ShowButtons();

    Form& form_;
    std::vector<PageView*> pages_;
    std::unique_ptr<FormBinding> binding_;
};

}  // namespace revovu::ui::qt
