// A password field whose secret never enters Qt's text buffers: the keys typed go to a buffer
// of its own, overwritten whenever it changes and when the field goes; the field itself shows
// one bullet per character. Only typing at the end and Backspace edit it; nothing is copied,
// cut, pasted or dragged.
#pragma once

#include <QLineEdit>
#include <functional>
#include <string>

namespace revovu::ui::qt {

class SecretEdit : public QLineEdit {
  public:
    explicit SecretEdit(QWidget* parent);
    ~SecretEdit() override;

    // Gets what the field holds after every key that changed it: a copy of its own.
    void SetTypedListener(std::function<void(std::string)> typed) { typed_ = std::move(typed); }
    // Holds that secret now (the model's); maxChars 0 for no limit.
    void Hold(const std::string& secret, size_t maxChars);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Changed();
    void ShowBullets();

    std::string secret_;
    size_t maxChars_ = 0;
    std::function<void(std::string)> typed_;
};

}  // namespace revovu::ui::qt
