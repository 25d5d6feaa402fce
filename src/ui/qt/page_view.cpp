/*
 * Lays out a page's controls once, then refreshes their views from a newly read copy of the page.
 * Views and controls are paired by position, so the page has to keep its controls in the same
 * order. The constructor only builds the rows; the controls' states appear with the first
 * ShowModel.
 */
#include "ui/qt/page_view.h"

#include <QFormLayout>
#include <QLabel>

#include "platform/secret_text.h"
#include "ui/qt/qt_text.h"

namespace revovu::ui::qt {
namespace {

// The copy of the page read for showing it holds the secrets too.
void WipeSecrets(std::vector<Control>& controls) {
    for (Control& control : controls) {
        if (control.kind == ControlKind::Password) {
            WipeSecret(control.text);
        }
    }
}

}  // namespace

PageView::PageView(Page& page, std::function<void()> acted, QWidget* parent)
    : QWidget(parent), page_(page) {
    auto* layout = new QFormLayout(this);
    layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
    std::vector<Control> controls = page.Controls();
    for (const Control& control : controls) {
        views_.push_back(MakeControlView(control, {page, control.id, acted}, this));
        ControlView& view = *views_.back();
        if (view.LabelledBeside() && !control.label.empty()) {
            auto* label = new QLabel(ToQt(control.label), this);
            label->setBuddy(view.widget());
            layout->addRow(label, view.widget());
        } else {
            layout->addRow(view.widget());
        }
    }
    WipeSecrets(controls);
}

void PageView::ShowModel() {
    std::vector<Control> controls = page_.Controls();
    // Bounded by both lists, so controls beyond the views made at construction are passed over.
    for (size_t i = 0; i < controls.size() && i < views_.size(); ++i) {
        views_[i]->Show(controls[i]);
    }
    const std::string focus = page_.focus();
    // Focus moves only when the page names a different control than last time; otherwise each
    // refresh would pull the person back from a field they had moved to.
    if (focus != shownFocus_) {
        shownFocus_ = focus;
        for (size_t i = 0; i < controls.size() && i < views_.size(); ++i) {
            if (controls[i].id == focus) {
                views_[i]->widget()->setFocus();
            }
        }
    }
    // Comes last, as the views and the focus search still read the copy.
    WipeSecrets(controls);
}

}  // namespace revovu::ui::qt
