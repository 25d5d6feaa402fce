#include "ui/configuration_dialog.h"

#include <mutex>

#include "core/component.h"
#include "revovu/revovu.h"
#include "ui/settings_sheet.h"

namespace revovu::ui {
namespace {

// The sheet while it is shown, so that a second request brings it to the front.
class OpenSheet {
  public:
    // False when another sheet is open: that one was brought to the front.
    bool Claim(Form& sheet) {
        std::lock_guard lock(mutex_);
        if (open_) {
            open_->toolkit().BringToFront(*open_);
            return false;
        }
        open_ = &sheet;
        return true;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = nullptr;
    }

  private:
    std::mutex mutex_;
    Form* open_ = nullptr;
};

OpenSheet& TheOpenSheet() {
    static OpenSheet record;
    return record;
}

}  // namespace

int32_t ConfigurationDialog(CComponent* component, int32_t parent, int32_t type, int32_t* changes) {
    if (component == nullptr) {
        return REVOVU_FAILED;
    }
    if (!component->IsInitialised()) {
        return REVOVU_NOT_INITIALISED;
    }
    if (type != kAllPages && type != kPortsAndServicesPages) {
        return REVOVU_NOT_SUPPORTED;
    }
    SettingsSheet sheet(*component, parent, type == kPortsAndServicesPages);
    if (!TheOpenSheet().Claim(sheet)) {
        return REVOVU_DIALOG_OPEN;
    }
    RunModal(sheet);
    TheOpenSheet().Release();
    if (changes != nullptr) {
        *changes = sheet.changes();
    }
    return REVOVU_OK;
}

}  // namespace revovu::ui
