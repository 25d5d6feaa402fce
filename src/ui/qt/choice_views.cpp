// The views of the controls that choose: check boxes, radio buttons, drop-down lists and
// editable combo boxes.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/qt/control_view.h"
#include "ui/qt/qt_text.h"

namespace revovu::ui::qt {
namespace {

QStringList ToQt(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) {
        // Qualified because the list version hides the outer ToQt within this unnamed namespace; a
        // plain call would not find the one for a single string.
        list.append(qt::ToQt(item));
    }
    return list;
}

class CheckBoxView : public WidgetView<QCheckBox> {
  public:
    CheckBoxView(const Control& control, ControlSink sink, QWidget* parent)
        : WidgetView(new QCheckBox(qt::ToQt(control.label), parent), std::move(sink)) {
        // Qt emits clicked for the person's click but not for setChecked, so showing the model
        // does not come back as an action.
        QObject::connect(view(), &QCheckBox::clicked, [this](bool checked) {
            Act([&](Page& page, const std::string& id) { page.Check(id, checked); });
        });
    }
    bool LabelledBeside() const override { return false; }

  private:
    void ShowState(const Control& control) override { view()->setChecked(control.checked); }
};

// One radio button per item, side by side.
class ChoiceView : public WidgetView<QWidget> {
  public:
    // The row starts without buttons: shownItems_ is empty, so the first ShowState that has items
    // makes them.
    ChoiceView(ControlSink sink, QWidget* parent)
        : WidgetView(new QWidget(parent), std::move(sink)), group_(new QButtonGroup(view())) {
        auto* layout = new QHBoxLayout(view());
        layout->setContentsMargins(0, 0, 0, 0);
        QObject::connect(group_, &QButtonGroup::idClicked, [this](int item) {
            Act([&](Page& page, const std::string& id) { page.Choose(id, item); });
        });
    }

  private:
    void ShowState(const Control& control) override {
        const QStringList items = ToQt(control.items);
        // The buttons are rebuilt only when the texts differ, so an ordinary refresh keeps them
        // and the keyboard focus on them.
        if (items != shownItems_) {
            ShowItems(items);
        }
        // Show blocks the container widget only; the group is a separate object with signals of
        // its own.
        const QSignalBlocker quiet(group_);
        // The ids are item indexes: with three items, 0 to 2 find a button, while -1 or 3 finds
        // none and leaves the checks as they are.
        if (QAbstractButton* chosen = group_->button(control.selected)) {
            chosen->setChecked(true);
        }
    }
    void ShowItems(const QStringList& items) {
        // buttons() returns a copy of the list, so removing from the group does not disturb the
        // loop.
        for (QAbstractButton* button : group_->buttons()) {
            group_->removeButton(button);
            delete button;
        }
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(items[i], view());
            group_->addButton(button, i);
            view()->layout()->addWidget(button);
        }
        shownItems_ = items;
    }

    QButtonGroup* group_;
    QStringList shownItems_;
};

// Compares with the texts the box itself holds, so no separate copy is kept and the list is
// refilled only on a change.
void ShowItems(QComboBox& box, const Control& control) {
    const QStringList items = ToQt(control.items);
    QStringList shown;
    for (int i = 0; i < box.count(); ++i) {
        shown.append(box.itemText(i));
    }
    if (items != shown) {
        box.clear();
        box.addItems(items);
    }
    // Comes after the refill, which resets the current index; -1 leaves nothing chosen.
    box.setCurrentIndex(control.selected);
}

class DropDownView : public WidgetView<QComboBox> {
  public:
    DropDownView(ControlSink sink, QWidget* parent)
        : WidgetView(new QComboBox(parent), std::move(sink)) {
        // Qt emits activated when the person picks an item, not when setCurrentIndex runs.
        QObject::connect(view(), &QComboBox::activated, [this](int item) {
            Act([&](Page& page, const std::string& id) { page.Choose(id, item); });
        });
    }

  private:
    void ShowState(const Control& control) override { ShowItems(*view(), control); }
};

// An item chosen or any text typed, at most the control's characters of it.
class ComboBoxView : public WidgetView<QComboBox> {
  public:
    ComboBoxView(ControlSink sink, QWidget* parent)
        : WidgetView(new QComboBox(parent), std::move(sink)) {
        // Must come first: the line edit exists only once the box is editable, and the completer
        // and the textEdited connection need it.
        view()->setEditable(true);
        // Otherwise Enter would add the typed text to the list, which would then differ from the
        // model's items.
        view()->setInsertPolicy(QComboBox::NoInsert);
        view()->setCompleter(nullptr);
        QObject::connect(view(), &QComboBox::activated, [this](int item) {
            Act([&](Page& page, const std::string& id) { page.Choose(id, item); });
        });
        QObject::connect(view()->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
            Act([&](Page& page, const std::string& id) { page.Type(id, FromQt(text)); });
        });
    }

  private:
    void ShowState(const Control& control) override {
        const QSignalBlocker quiet(view()->lineEdit());
        // Goes before the text because setting the index writes the item's text into the line
        // edit: with item "B" selected and the text "Bx", the edit holds "B" here and "Bx" at the
        // end.
        ShowItems(*view(), control);
        QLineEdit& edit = *view()->lineEdit();
        // Set before the text, since QLineEdit cuts a text to the limit in force.
        edit.setMaxLength(TypingLimit(control));
        const QString text = qt::ToQt(control.text);
        if (edit.text() != text) {
            edit.setText(text);
        }
    }
};

}  // namespace

std::unique_ptr<ControlView> MakeChoiceView(const Control& control, ControlSink sink,
                                            QWidget* parent) {
    switch (control.kind) {
        case ControlKind::CheckBox:
            // The check box alone needs the control now, for its label; the other views take their
            // items from the first Show.
            return std::make_unique<CheckBoxView>(control, std::move(sink), parent);
        case ControlKind::Choice:
            return std::make_unique<ChoiceView>(std::move(sink), parent);
        case ControlKind::DropDownList:
            return std::make_unique<DropDownView>(std::move(sink), parent);
        default:
            return std::make_unique<ComboBoxView>(std::move(sink), parent);
    }
}

}  // namespace revovu::ui::qt
