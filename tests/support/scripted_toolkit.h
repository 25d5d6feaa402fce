// A user interface for tests: a scripted person. Every form shown runs the next script of
// user actions (typing, ticking, choosing, clicking, pressing the form's buttons, looking at
// what it shows); message boxes get the next scripted answer, menus the next choice. Every
// question, form, refused action and icon change is recorded in order, as a transcript.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/ui_toolkit.h"
#include "ui/form.h"
#include "ui/sim_dialogs.h"

namespace revovu::test {

// One thing the person does with the form shown, or a look at it.
using Step = std::function<void(ui::Form&)>;
using Script = std::vector<Step>;

class ScriptedToolkit : public ui::DialogToolkit {
  public:
    // Unscripted boxes get their default answer: Ok, or Yes.
    ui::Answer MessageBox(const std::string& text, ui::Buttons buttons, ui::Icon,
                          const std::string&) override {
        std::lock_guard lock(mutex_);
        asked.push_back("message: " + text);
        return Pop(answers, buttons == ui::Buttons::YesNo ? ui::Answer::Yes : ui::Answer::Ok);
    }

    // A form without a script is cancelled as soon as it opens; one whose script ends with it
    // still open is noted and cancelled.
    void ShowModal(ui::Form& form) override {
        Script script;
        {
            std::lock_guard lock(mutex_);
            asked.push_back("form: " + form.caption());
            script = Pop(forms, Script{});
        }
        form.Open();
        for (const Step& step : script) {
            if (form.closed()) {
                Note("script goes on after the form closed: " + form.caption());
                break;
            }
            step(form);
        }
        if (!form.closed()) {
            if (!script.empty()) {
                Note("left open: " + form.caption());
            }
            form.PressCancel();
        }
    }

    void BringToFront(ui::Form& form) override { Note("front: " + form.caption()); }

    int32_t TrackPopupMenu(const std::vector<ui::MenuItem>& items) override {
        std::lock_guard lock(mutex_);
        std::string menu = "menu:";
        for (const ui::MenuItem& item : items) {
            menu += " " + (item.command == 0 ? std::string("-") : item.text);
        }
        asked.push_back(menu);
        return Pop(menuChoices, 0);
    }

    void ChangeTrayIcon(ui::TrayIconChange change, const ui::TrayIcon& icon) override {
        static constexpr const char* kChanges[] = {"add", "modify", "delete"};
        Note(std::string("icon ") + kChanges[static_cast<int>(change)] + ": " + icon.tip);
    }

    void Note(const std::string& line) {
        std::lock_guard lock(mutex_);
        asked.push_back(line);
    }
    std::vector<std::string> Transcript() {
        std::lock_guard lock(mutex_);
        return asked;
    }

    std::deque<ui::Answer> answers;
    std::deque<Script> forms;
    std::deque<int32_t> menuChoices;
    std::vector<std::string> asked;

  private:
    template <typename T>
    static T Pop(std::deque<T>& queue, T otherwise) {
        if (queue.empty()) {
            return otherwise;
        }
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
    std::mutex mutex_;
};

// The steps of a script. An action the form or page refuses is noted in the transcript as
// "refused: ..." (a refusal may be what the test wants to see).
namespace act {

inline ScriptedToolkit& Scripted(ui::Form& form) {
    return dynamic_cast<ScriptedToolkit&>(form.toolkit());
}

inline Step Do(std::string what, std::function<bool(ui::Form&)> action) {
    return [what = std::move(what), action = std::move(action)](ui::Form& form) {
        if (!action(form)) {
            Scripted(form).Note("refused: " + what);
        }
    };
}

inline Step Type(std::string id, std::string text) {
    return Do("type " + id, [=](ui::Form& f) { return f.activePage().Type(id, text); });
}
inline Step Check(std::string id, bool checked) {
    return Do("check " + id, [=](ui::Form& f) { return f.activePage().Check(id, checked); });
}
inline Step Choose(std::string id, int32_t item) {
    return Do("choose " + id, [=](ui::Form& f) { return f.activePage().Choose(id, item); });
}
// Chooses the item with that text.
inline Step ChooseText(std::string id, std::string text) {
    return Do("choose " + id + " " + text, [=](ui::Form& f) {
        const std::vector<std::string> items = f.activePage().Get(id).items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == text) {
                return f.activePage().Choose(id, static_cast<int32_t>(i));
            }
        }
        return false;
    });
}
inline Step Click(std::string id) {
    return Do("click " + id, [=](ui::Form& f) { return f.activePage().Click(id); });
}
inline Step SelectRows(std::string id, std::vector<size_t> rows) {
    return Do("select " + id, [=](ui::Form& f) { return f.activePage().SelectRows(id, rows); });
}
inline Step ClickHeader(std::string id, size_t column) {
    return Do("header " + id, [=](ui::Form& f) { return f.activePage().ClickHeader(id, column); });
}
inline Step DoubleClick(std::string id, size_t row) {
    return Do("double-click " + id,
              [=](ui::Form& f) { return f.activePage().DoubleClick(id, row); });
}
inline Step PressDelete(std::string id) {
    return Do("delete " + id, [=](ui::Form& f) { return f.activePage().PressDelete(id); });
}
inline Step ShowPage(size_t index) {
    return Do("page " + std::to_string(index), [=](ui::Form& f) { return f.ShowPage(index); });
}
inline Step Ok() {
    return Do("ok", [](ui::Form& f) { return f.PressOk(); });
}
inline Step Apply() {
    return Do("apply", [](ui::Form& f) { return f.PressApply(); });
}
inline Step Cancel() {
    return [](ui::Form& f) { f.PressCancel(); };
}
inline Step Next() {
    return Do("next", [](ui::Form& f) { return f.PressNext(); });
}
inline Step Back() {
    return Do("back", [](ui::Form& f) { return f.PressBack(); });
}
inline Step Finish() {
    return Do("finish", [](ui::Form& f) { return f.PressFinish(); });
}
// Dispatches the window messages waiting for this thread, as a modal loop does.
inline Step Dispatch() {
    return [](ui::Form&) { ProcessMessages(std::chrono::milliseconds(0)); };
}
// Waits until the form shows what the condition looks for (a thread of its own changes it).
inline Step WaitUntil(std::function<bool(ui::Form&)> condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return [=](ui::Form& f) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition(f)) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the form " << f.caption() << " never showed what was awaited";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
}
inline Step ExpectText(std::string id, std::string text) {
    return [=](ui::Form& f) { EXPECT_EQ(f.activePage().Get(id).text, text) << id; };
}
inline Step ExpectChecked(std::string id, bool checked) {
    return [=](ui::Form& f) { EXPECT_EQ(f.activePage().Get(id).checked, checked) << id; };
}
inline Step ExpectEnabled(std::string id, bool enabled) {
    return [=](ui::Form& f) { EXPECT_EQ(f.activePage().Get(id).enabled, enabled) << id; };
}
inline Step ExpectActivePage(size_t index) {
    return [=](ui::Form& f) { EXPECT_EQ(f.activeIndex(), index) << f.caption(); };
}

// The SIM dialogs as a person fills them in.
inline Script EnterPin(std::string pin, bool save = true) {
    return {Type("pin", pin), Check("save", save), Ok()};
}
inline Script EnterPuk(std::string puk, std::string newPin, bool save = true) {
    return {Type("puk", puk), Type("pin", newPin), Type("confirmation", newPin),
            Check("save", save), Ok()};
}

}  // namespace act

}  // namespace revovu::test
