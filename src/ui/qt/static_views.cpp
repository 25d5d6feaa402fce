// The views of the controls that only show or only act: static texts, images, progress bars
// and buttons.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "ui/qt/control_view.h"
#include "ui/qt/product_icon.h"
#include "ui/qt/qt_text.h"

namespace revovu::ui::qt {
namespace {

// The side of the square an image is shown in.
constexpr int kIconSize = 32;

class TextView : public WidgetView<QLabel> {
  public:
    TextView(ControlSink sink, QWidget* parent) : WidgetView(new QLabel(parent), std::move(sink)) {
        view()->setWordWrap(true);
        // By default QLabel guesses whether a text is rich text; as plain text, something like <b>
        // in a message is shown as written.
        view()->setTextFormat(Qt::PlainText);
    }

  private:
    void ShowState(const Control& control) override { view()->setText(ToQt(control.text)); }
};

// The image by its name in the desktop's icon theme, the application's icon without one; the
// product's icon is always there.
class IconView : public WidgetView<QLabel> {
  public:
    IconView(ControlSink sink, QWidget* parent) : WidgetView(new QLabel(parent), std::move(sink)) {}

  private:
    void ShowState(const Control& control) override {
        // fromTheme returns this icon when the theme has none of that name.
        const QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
        // The product's name is checked first and never looked up in the theme.
        const QIcon icon = control.text == kProductIconName
                               ? ProductIcon()
                               : QIcon::fromTheme(ToQt(control.text), fallback);
        view()->setPixmap(icon.pixmap(kIconSize, kIconSize));
    }
};

class ProgressView : public WidgetView<QProgressBar> {
  public:
    ProgressView(ControlSink sink, QWidget* parent)
        : WidgetView(new QProgressBar(parent), std::move(sink)) {}

  private:
    void ShowState(const Control& control) override {
        // The range goes first, because QProgressBar ignores a value outside its range. Going from
        // 0..100 to 0..500 with a progress of 300, the value would be lost if it were set before
        // the range. A range of 0..0 makes Qt show a busy indicator instead of a share done.
        view()->setRange(static_cast<int>(control.progressRange.minimum),
                         static_cast<int>(control.progressRange.maximum));
        view()->setValue(static_cast<int>(control.progress));
    }
};

// The label is read once, in the constructor; ShowState has nothing to refresh, so a later change
// of the label does not reach the button.
class ButtonView : public WidgetView<QPushButton> {
  public:
    ButtonView(const Control& control, ControlSink sink, QWidget* parent)
        : WidgetView(new QPushButton(ToQt(control.label), parent), std::move(sink)) {
        // Enter stays with the form's default button.
        view()->setAutoDefault(false);
        // Only the control's id goes to the page; what the click means is decided there.
        QObject::connect(view(), &QPushButton::clicked, [this] {
            Act([](Page& page, const std::string& id) { page.Click(id); });
        });
    }
    // The button carries its label itself, so it asks for none next to it.
    bool LabelledBeside() const override { return false; }

  private:
    void ShowState(const Control&) override {}
};

}  // namespace

// Only the button needs the control here, for its label; the other views get their content in
// ShowState. Every kind without a case of its own becomes a TextView, so a new kind that needs
// another view must get its case here.
std::unique_ptr<ControlView> MakeStaticView(const Control& control, ControlSink sink,
                                            QWidget* parent) {
    switch (control.kind) {
        case ControlKind::Icon:
            return std::make_unique<IconView>(std::move(sink), parent);
        case ControlKind::ProgressBar:
            return std::make_unique<ProgressView>(std::move(sink), parent);
        case ControlKind::Button:
            return std::make_unique<ButtonView>(control, std::move(sink), parent);
        default:
            return std::make_unique<TextView>(std::move(sink), parent);
    }
}

}  // namespace revovu::ui::qt
