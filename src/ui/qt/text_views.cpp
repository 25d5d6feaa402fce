// The views of the controls that take typed text: edits, number edits, password fields and
// multi-line edits.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

#include "ui/qt/control_view.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/secret_edit.h"

namespace revovu::ui::qt {
namespace {

void ShowLineText(QLineEdit& edit, const Control& control) {
    // The limit is set before the text, as QLineEdit cuts whatever is longer than its maximum
    // length.
    edit.setMaxLength(TypingLimit(control));
    edit.setReadOnly(control.readOnly);
    const QString text = ToQt(control.text);
    // setText moves the cursor to the end and clears the undo history. Setting only a text that
    // differs lets the user go on typing in the middle of a line.
    if (edit.text() != text) {
        edit.setText(text);
    }
}

class LineView : public WidgetView<QLineEdit> {
  public:
    LineView(const Control& control, ControlSink sink, QWidget* parent)
        : WidgetView(new QLineEdit(parent), std::move(sink)) {
        if (control.kind == ControlKind::NumberEdit) {
            // The pattern accepts ASCII digits and also an empty field, so a number can be deleted
            // entirely: after 12, a typed 3 is taken and a typed x is not. The edit owns the
            // validator as its parent.
            view()->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[0-9]*"), view()));
        }
        // textEdited is emitted for the user's edits only, so the setText in ShowLineText does not
        // come back to the page as typing.
        QObject::connect(view(), &QLineEdit::textEdited, [this](const QString& text) {
            Act([&](Page& page, const std::string& id) { page.Type(id, FromQt(text)); });
        });
    }

  private:
    void ShowState(const Control& control) override { ShowLineText(*view(), control); }
};

class PasswordView : public WidgetView<SecretEdit> {
  public:
    PasswordView(ControlSink sink, QWidget* parent)
        : WidgetView(new SecretEdit(parent), std::move(sink)) {
        // The field's own text is just bullets, so the secret comes from this listener and not
        // from a Qt signal. The string is the listener's copy and can be moved on.
        view()->SetTypedListener([this](std::string secret) {
            Act([&](Page& page, const std::string& id) { page.Type(id, std::move(secret)); });
        });
    }

  private:
    void ShowState(const Control& control) override {
        view()->Hold(control.text, control.maxChars);
    }
};

// The model separates lines with CR LF, the widget with LF.
std::string WithCrLf(const QString& text) {
    // replace works in place, so it needs a copy of the const text. A line break grows by one
    // character: "a\nb" becomes "a\r\nb".
    QString lines = text;
    return FromQt(lines.replace("\n", "\r\n"));
}

class MultiLineView : public WidgetView<QPlainTextEdit> {
  public:
    MultiLineView(ControlSink sink, QWidget* parent)
        : WidgetView(new QPlainTextEdit(parent), std::move(sink)) {
        // Tab moves on to the next control instead of typing a tab.
        view()->setTabChangesFocus(true);
        // Unlike textEdited, textChanged is emitted for setPlainText as well.
        QObject::connect(view(), &QPlainTextEdit::textChanged, [this] {
            Act([&](Page& page, const std::string& id) {
                page.Type(id, WithCrLf(view()->toPlainText()));
            });
        });
    }

  private:
    void ShowState(const Control& control) override {
        view()->setReadOnly(control.readOnly);
        // Compared in the model's form, with CR LF; otherwise any text of several lines would seem
        // changed. An equal text is not set again, since setPlainText resets the cursor and the
        // undo history.
        if (WithCrLf(view()->toPlainText()) != control.text) {
            view()->setPlainText(ToQt(control.text).replace("\r\n", "\n"));
        }
    }
};

}  // namespace

// The default case covers single-line edits and number edits; LineView gets the control to tell
// them apart.
std::unique_ptr<ControlView> MakeTextView(const Control& control, ControlSink sink,
                                          QWidget* parent) {
    switch (control.kind) {
        case ControlKind::Password:
            return std::make_unique<PasswordView>(std::move(sink), parent);
        case ControlKind::MultiLineEdit:
            return std::make_unique<MultiLineView>(std::move(sink), parent);
        default:
            return std::make_unique<LineView>(control, std::move(sink), parent);
    }
}

}  // namespace revovu::ui::qt
