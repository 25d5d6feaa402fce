// The view of a report list: columns with their titles and widths, rows of any number chosen.
// A click on a column's title lets the model sort (each column keeps its own direction), so
// the widget's own sorting stays off; Delete and a double click go to the page.
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

#include "ui/qt/control_view.h"
#include "ui/qt/qt_text.h"

namespace revovu::ui::qt {
namespace {

// Key presses reach a widget through a protected virtual method, so hearing Delete takes a
// subclass.
class ListWidget : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;
    std::function<void()> deletePressed;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Other keys, and Delete while no callback is set, keep the tree's own handling, such as
        // moving with the arrows.
        if (event->key() == Qt::Key_Delete && deletePressed) {
            deletePressed();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

// Walks the rows from the top, so the indexes ascend whatever the order of the clicks: choosing
// row 4 and then row 1 gives 1, 4.
std::vector<size_t> SelectedRows(const QTreeWidget& list) {
    std::vector<size_t> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (list.topLevelItem(i)->isSelected()) {
            rows.push_back(static_cast<size_t>(i));
        }
    }
    return rows;
}

// Row i of the widget is row i of the model, so the positions Qt reports can go to the page as
// they are. What the user does goes out through Act with the control's id; the model's rows, sort
// arrow and selection come back in ShowState.
class ReportListView : public WidgetView<ListWidget> {
  public:
    ReportListView(const Control& control, ControlSink sink, QWidget* parent)
        : WidgetView(new ListWidget(parent), std::move(sink)) {
        ListWidget& list = *view();
        list.setRootIsDecorated(false);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.setSortingEnabled(false);
        QStringList titles;
        for (const Column& column : control.list.columns()) {
            titles.append(ToQt(column.title));
        }
        list.setHeaderLabels(titles);
        for (size_t i = 0; i < control.list.columns().size(); ++i) {
            // A column with width 0 or less keeps Qt's default width.
            if (const int32_t width = control.list.columns()[i].width; width > 0) {
                list.setColumnWidth(static_cast<int>(i), width);
            }
        }
        list.header()->setSectionsClickable(true);
        QObject::connect(list.header(), &QHeaderView::sectionClicked, [this](int column) {
            Act([&](Page& page, const std::string& id) {
                page.ClickHeader(id, static_cast<size_t>(column));
            });
        });
        QObject::connect(&list, &QTreeWidget::itemSelectionChanged, [this] {
            Act([&](Page& page, const std::string& id) {
                page.SelectRows(id, SelectedRows(*view()));
            });
        });
        QObject::connect(&list, &QTreeWidget::itemDoubleClicked,
                         [this](QTreeWidgetItem* item, int) {
                             const int row = view()->indexOfTopLevelItem(item);
                             Act([&](Page& page, const std::string& id) {
                                 page.DoubleClick(id, static_cast<size_t>(row));
                             });
                         });
        list.deletePressed = [this] {
            Act([](Page& page, const std::string& id) { page.PressDelete(id); });
        };
    }

  private:
    // Items are reused rather than cleared and rebuilt, so that a refresh need not lose the scroll
    // position and the current row. The order matters: the number of items is matched to the model
    // first, then the texts are written, and the selection comes last, when every row has its
    // item.
    void ShowState(const Control& control) override {
        const ReportList& model = control.list;
        QTreeWidget& list = *view();
        while (list.topLevelItemCount() > static_cast<int>(model.size())) {
            // takeTopLevelItem hands the item over to the caller, so it must be deleted here. With
            // 5 items and 3 rows in the model, items 4 and 3 go.
            delete list.takeTopLevelItem(list.topLevelItemCount() - 1);
        }
        for (size_t row = 0; row < model.size(); ++row) {
            QTreeWidgetItem* item = list.topLevelItem(static_cast<int>(row));
            if (item == nullptr) {
                // The constructor appends the item to the list, which owns it from then on. As the
                // rows are visited in ascending order, the new item lands exactly at this row.
                item = new QTreeWidgetItem(&list);
            }
            const ReportList::Cells& cells = model.row(row);
            for (size_t cell = 0; cell < cells.size(); ++cell) {
                item->setText(static_cast<int>(cell), ToQt(cells[cell]));
            }
        }
        // The arrow only reports how the model sorted its rows; the widget moves nothing. It is
        // hidden while the model has no sort order, as after a row was added or changed.
        if (const auto order = model.sortOrder()) {
            list.header()->setSortIndicator(
                static_cast<int>(order->column),
                order->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
            list.header()->setSortIndicatorShown(true);
        } else {
            list.header()->setSortIndicatorShown(false);
        }
        const std::vector<size_t> selected = model.Selected();
        for (size_t row = 0; row < model.size(); ++row) {
            // Set both ways, so a row no longer selected in the model loses its highlight too.
            list.topLevelItem(static_cast<int>(row))
                ->setSelected(std::ranges::find(selected, row) != selected.end());
        }
    }
};

}  // namespace

std::unique_ptr<ControlView> MakeReportListView(const Control& control, ControlSink sink,
                                                QWidget* parent) {
    return std::make_unique<ReportListView>(control, std::move(sink), parent);
}

}  // namespace revovu::ui::qt
