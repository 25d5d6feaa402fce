// The rows of a report-style list: columns with their widths, rows of texts, a selection of
// any number of rows, and sorting by a column that alternates its direction on every click of
// that column (each column keeps its own direction; the first click sorts ascending).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace revovu::ui {

struct Column {
    std::string title;
    int32_t width = 0;
};

class ReportList {
  public:
    using Cells = std::vector<std::string>;

    ReportList() = default;
    explicit ReportList(std::vector<Column> columns);

    const std::vector<Column>& columns() const { return columns_; }
    size_t size() const { return rows_.size(); }
    const Cells& row(size_t index) const { return rows_.at(index).cells; }
    // The first cell of every row, in the order shown.
    std::vector<std::string> FirstCells() const;
    // The first row whose first cell is the text.
    std::optional<size_t> Find(std::string_view firstCell) const;

    void Clear();
    // At the end, not selected.
    void Add(Cells cells);
    void Set(size_t index, Cells cells);
    // An index past the end deletes nothing.
    void Delete(size_t index);

    // Selects exactly these rows; false for an index past the end (nothing changes then).
    bool Select(const std::vector<size_t>& indexes);
    std::vector<size_t> Selected() const;

    void SortBy(size_t column);
    // How the rows were last sorted; nothing once a row was added or changed since.
    struct SortOrder {
        size_t column = 0;
        bool descending = false;
    };
    std::optional<SortOrder> sortOrder() const { return sortOrder_; }

  private:
    struct Row {
        Cells cells;
        bool selected = false;
    };
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    std::vector<bool> descendingNext_;
    std::optional<SortOrder> sortOrder_;
};

}  // namespace revovu::ui
