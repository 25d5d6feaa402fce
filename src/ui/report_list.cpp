/*
 * Keeps the rows in the order shown: sorting moves the rows themselves, so an index is good only
 * until the next sort or deletion, while the selected mark travels with its row. Add and Set give
 * each row one cell per column, which SortBy relies on.
 */
#include "ui/report_list.h"

#include <algorithm>

namespace revovu::ui {

// The flags are sized from columns_, which is initialized first; the parameter has been moved from
// by then.
ReportList::ReportList(std::vector<Column> columns)
    : columns_(std::move(columns)), descendingNext_(columns_.size(), false) {}

std::vector<std::string> ReportList::FirstCells() const {
    std::vector<std::string> cells;
    for (const Row& row : rows_) {
        cells.push_back(row.cells.empty() ? std::string() : row.cells.front());
    }
    return cells;
}

std::optional<size_t> ReportList::Find(std::string_view firstCell) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].cells.empty() && rows_[i].cells.front() == firstCell) {
            return i;
        }
    }
    return std::nullopt;
}

void ReportList::Clear() {
    rows_.clear();
}

void ReportList::Add(Cells cells) {
    // With three columns, one cell gets two empty ones after it, and a fourth cell is dropped.
    cells.resize(columns_.size());
    rows_.push_back({std::move(cells), false});
    sortOrder_.reset();
}

void ReportList::Set(size_t index, Cells cells) {
    cells.resize(columns_.size());
    // at throws std::out_of_range for a bad index, before anything has changed.
    rows_.at(index).cells = std::move(cells);
    sortOrder_.reset();
}

void ReportList::Delete(size_t index) {
    if (index < rows_.size()) {
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

bool ReportList::Select(const std::vector<size_t>& indexes) {
    // All indexes are checked before any mark changes, so a refusal keeps the old selection. An
    // empty list deselects everything.
    if (std::ranges::any_of(indexes, [&](size_t i) { return i >= rows_.size(); })) {
        return false;
    }
    for (Row& row : rows_) {
        row.selected = false;
    }
    for (size_t i : indexes) {
        rows_[i].selected = true;
    }
    return true;
}

std::vector<size_t> ReportList::Selected() const {
    std::vector<size_t> indexes;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].selected) {
            indexes.push_back(i);
        }
    }
    return indexes;
}

void ReportList::SortBy(size_t column) {
    if (column >= columns_.size()) {
        return;
    }
    const bool descending = descendingNext_[column];
    descendingNext_[column] = !descending;
    sortOrder_ = SortOrder{column, descending};
    // Being stable, the sort keeps equal rows in their former order; swapping the operands for
    // descending keeps that too. Cells compare as text, so "10" comes before "9".
    std::ranges::stable_sort(rows_, [&](const Row& a, const Row& b) {
        return descending ? b.cells[column] < a.cells[column] : a.cells[column] < b.cells[column];
    });
}

}  // namespace revovu::ui
