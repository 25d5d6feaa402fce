// A user interface for tests: answers come from a script, and every question is recorded.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui_toolkit.h"

namespace revovu::test {

class ScriptedToolkit : public ui::Toolkit {
  public:
    ui::Answer MessageBox(const std::string& text, ui::Buttons, ui::Icon) override {
        std::lock_guard lock(mutex_);
        asked.push_back("message: " + text);
        return Pop(answers, ui::Answer::Ok);
    }
    ui::PinAnswer AskPin(const std::string& prompt) override {
        std::lock_guard lock(mutex_);
        asked.push_back("pin: " + prompt);
        return Pop(pins, ui::PinAnswer{});
    }
    ui::PukAnswer AskPuk(const std::string& prompt) override {
        std::lock_guard lock(mutex_);
        asked.push_back("puk: " + prompt);
        return Pop(puks, ui::PukAnswer{});
    }

    std::deque<ui::Answer> answers;
    std::deque<ui::PinAnswer> pins;  // an empty script cancels
    std::deque<ui::PukAnswer> puks;
    std::vector<std::string> asked;

  private:
    template <typename T>
    static T Pop(std::deque<T>& queue, T otherwise) {
        if (queue.empty()) {
            return otherwise;
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }
    std::mutex mutex_;
};

}  // namespace revovu::test
