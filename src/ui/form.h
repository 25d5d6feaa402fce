// A form shown modally: a property sheet (tabs of pages with OK, Cancel and Apply), a wizard
// (pages one after another with Back, Next, Finish and Cancel), a dialog (one page with OK and
// Cancel) or a notice (one page with OK). The form carries out what its buttons do. A backend
// shows it, passes on what the person does, and after each action reads again what to show
// (pages, controls, the buttons' states); what a page's own thread changes meanwhile is
// announced through the change listener. Everything else runs on the thread that shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui_toolkit.h"
#include "ui/page.h"

namespace revovu::ui {

enum class FormKind { PropertySheet, Wizard, Dialog, Notice };
// A wizard that ends with Finish ends with Ok.
enum class FormResult { Open, Ok, Cancel };

struct WizardButtons {
    bool back = false;
    bool next = false;
    bool finish = false;
    bool operator==(const WizardButtons&) const = default;
};

class Form {
  public:
    // The toolkit that shows the form and its messages: the current one unless given.
    Form(FormKind kind, std::string caption, int32_t parent,
         std::shared_ptr<Toolkit> toolkit = nullptr);
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    FormKind kind() const { return kind_; }
    const std::string& caption() const { return caption_; }
    int32_t parent() const { return parent_; }
    size_t pageCount() const { return pages_.size(); }
    Page& page(size_t index) const { return *pages_.at(index); }
    size_t activeIndex() const { return active_; }
    Page& activePage() const { return page(active_); }
    bool opened() const { return opened_; }
    FormResult result() const { return result_; }
    bool closed() const { return result_ != FormResult::Open; }
    // A property sheet's Apply button: some page holds changes.
    bool ApplyEnabled() const;
    WizardButtons wizardButtons() const { return wizardButtons_; }
    Toolkit& toolkit() const { return *toolkit_; }

    // What the backend does. The presses give false when the form refuses them: a button
    // the form does not have or that is disabled, or a page that refused.
    void Open();
    bool ShowPage(size_t index);
    bool PressOk();
    bool PressApply();
    void PressCancel();
    bool PressNext();
    bool PressBack();
    bool PressFinish();
    // Called whenever what the form shows changed, on whatever thread changed it.
    void SetChangeListener(std::function<void()> listener);

    // What the pages do.
    void Activate(Page& page);
    void SetWizardButtons(WizardButtons buttons);
    void NotifyChanged() const;
    Answer Message(const std::string& text, Buttons buttons, Icon icon,
                   const std::string& caption = "") const {
        return toolkit_->MessageBox(text, buttons, icon, caption);
    }

  protected:
    // The pages are members of the derived form, added in order before it is shown.
    void AddPage(Page& page);

  private:
    bool Showing() const { return opened_ && !closed(); }
    void ActivateIndex(size_t index);
    // The active page lets go (its checks); false keeps it in front.
    bool LeaveActivePage();
    // Every page shown so far applies, in page order, until one refuses.
    bool ApplyOpenedPages();
    void Close(FormResult result);

    FormKind kind_;
    std::string caption_;
    int32_t parent_;
    std::shared_ptr<Toolkit> toolkit_;
    std::vector<Page*> pages_;
    size_t active_ = 0;
    bool opened_ = false;
    FormResult result_ = FormResult::Open;
    WizardButtons wizardButtons_;
    mutable std::mutex listenerMutex_;
    std::function<void()> listener_;
};

// Shows the form through its toolkit. A form that the toolkit did not show, or left open, is
// cancelled. The result.
FormResult RunModal(Form& form);

}  // namespace revovu::ui
