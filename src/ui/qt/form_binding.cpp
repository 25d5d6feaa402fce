#include "ui/qt/form_binding.h"

#include <QMetaObject>

namespace revovu::ui::qt {

FormBinding::FormBinding(Form& form, QWidget& window, std::function<void()> show)
    : form_(form), relay_(std::make_shared<Relay>()) {
    relay_->window = &window;
    relay_->show = std::move(show);
    form_.SetChangeListener([relay = relay_] { Announce(relay); });
}

FormBinding::~FormBinding() {
    form_.SetChangeListener(nullptr);
    std::lock_guard lock(relay_->mutex);
    relay_->window = nullptr;
}

void FormBinding::Announce(const std::shared_ptr<Relay>& relay) {
    std::lock_guard lock(relay->mutex);
    if (relay->window == nullptr || relay->waiting.exchange(true)) {
        return;
    }
    // Queued even on the window's own thread: the form may be in the middle of an action.
    QMetaObject::invokeMethod(
        relay->window,
        [relay] {
            relay->waiting = false;
            if (relay->window != nullptr) {
                relay->show();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace revovu::ui::qt
