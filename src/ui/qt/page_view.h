// A page of a form as a widget: its controls in order, each with its label beside it.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "ui/page.h"
#include "ui/qt/control_view.h"

namespace revovu::ui::qt {

class PageView : public QWidget {
  public:
    // acted runs after every action of the person on the page.
    PageView(Page& page, std::function<void()> acted, QWidget* parent);

    Page& page() const { return page_; }
    // Shows the page as the model holds it now, with the focus where the page put it.
    void ShowModel();

  private:
    Page& page_;
    std::vector<std::unique_ptr<ControlView>> views_;
    std::string shownFocus_;
};

}  // namespace revovu::ui::qt
