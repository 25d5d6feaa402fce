// Keeps a form's window showing what the form holds. What a page's own thread changes is
// announced through the form's change listener on that thread; the binding passes it to the
// window's thread, where the window shows the form again. Once the binding is gone a late
// announcement reaches nothing.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "ui/form.h"

namespace revovu::ui::qt {

class FormBinding {
  public:
    FormBinding(Form& form, QWidget& window, std::function<void()> show);
    ~FormBinding();
    FormBinding(const FormBinding&) = delete;
    FormBinding& operator=(const FormBinding&) = delete;

  private:
    struct Relay {
        std::mutex mutex;
        QWidget* window = nullptr;
        std::function<void()> show;
        // One showing waits at most: announcements in a burst are shown once.
        std::atomic<bool> waiting = false;
    };
    static void Announce(const std::shared_ptr<Relay>& relay);

    Form& form_;
    std::shared_ptr<Relay> relay_;
};

}  // namespace revovu::ui::qt
