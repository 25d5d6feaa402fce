// One renderer per kind of control: a widget that shows what the control holds and passes
// what the person does with it to its page. After every action the form's window reads the
// model again and shows it (a refused action is undone that way).
#pragma once

#include <QSignalBlocker>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "ui/control.h"
#include "ui/page.h"

namespace revovu::ui::qt {

// Where a view sends what the person did: the page, and what runs after every action.
struct ControlSink {
    Page& page;
    std::string id;
    std::function<void()> acted;
};

class ControlView {
  public:
    virtual ~ControlView() = default;
    virtual QWidget* widget() const = 0;
    // Shows the control as the model holds it, without passing that back as an action.
    virtual void Show(const Control& control) = 0;
    // The label goes beside the widget (check boxes and buttons carry their own).
    virtual bool LabelledBeside() const { return true; }
};

// The view of that control's kind, its widget a child of parent.
std::unique_ptr<ControlView> MakeControlView(const Control& control, ControlSink sink,
                                             QWidget* parent);

// The most characters a line edit takes: the control's limit holds what the person types, yet
// a longer text that the model holds is still shown whole.
int TypingLimit(const Control& control);

// The shared part of every view: its widget, its sink, enabling, and actions.
template <typename Widget>
class WidgetView : public ControlView {
  public:
    WidgetView(Widget* widget, ControlSink sink) : widget_(widget), sink_(std::move(sink)) {
        widget_->setObjectName(QString::fromStdString(sink_.id));
    }
    QWidget* widget() const override { return widget_; }
    void Show(const Control& control) final {
        const QSignalBlocker quiet(widget_);
        widget_->setEnabled(control.enabled);
        ShowState(control);
    }

  protected:
    virtual void ShowState(const Control& control) = 0;
    // Passes an action to the page, then lets the window show the outcome.
    template <typename Action>
    void Act(Action action) {
        action(sink_.page, sink_.id);
        sink_.acted();
    }
    Widget* view() const { return widget_; }

  private:
    Widget* widget_;
    ControlSink sink_;
};

// Every factory of the views, one per group of kinds.
std::unique_ptr<ControlView> MakeTextView(const Control& control, ControlSink sink,
                                          QWidget* parent);
std::unique_ptr<ControlView> MakeChoiceView(const Control& control, ControlSink sink,
                                            QWidget* parent);
std::unique_ptr<ControlView> MakeReportListView(const Control& control, ControlSink sink,
                                                QWidget* parent);
std::unique_ptr<ControlView> MakeStaticView(const Control& control, ControlSink sink,
                                            QWidget* parent);

}  // namespace revovu::ui::qt
