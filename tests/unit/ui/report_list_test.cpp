// Sorting a report list by its columns: each column alternates its own direction, ascending
// first, and the selection stays with its rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/report_list.h"

namespace revovu {
namespace {

std::vector<std::string> Column(const ui::ReportList& list, size_t column) {
    std::vector<std::string> cells;
    for (size_t row = 0; row < list.size(); ++row) {
        cells.push_back(list.row(row)[column]);
    }
    return cells;
}

TEST(ReportList, EachColumnKeepsItsOwnDirection) {
    ui::ReportList list({{"Port", 80}, {"Status", 80}});
    list.Add({"COM2", "OK"});
    list.Add({"COM1", "Error"});
    list.Add({"COM3", "Unknown"});
    using Cells = std::vector<std::string>;
    list.SortBy(0);
    EXPECT_EQ(Column(list, 0), (Cells{"COM1", "COM2", "COM3"}));
    list.SortBy(0);
    EXPECT_EQ(Column(list, 0), (Cells{"COM3", "COM2", "COM1"}));
    list.SortBy(1);  // its first click: ascending, whatever the other column did
    EXPECT_EQ(Column(list, 1), (Cells{"Error", "OK", "Unknown"}));
    list.SortBy(0);  // the third click of the first column: ascending again
    EXPECT_EQ(Column(list, 0), (Cells{"COM1", "COM2", "COM3"}));
    list.SortBy(1);
    EXPECT_EQ(Column(list, 1), (Cells{"Unknown", "OK", "Error"}));
}

TEST(ReportList, TheSelectionStaysWithItsRows) {
    ui::ReportList list({{"Name", 80}});
    list.Add({"b"});
    list.Add({"a"});
    list.Add({"c"});
    ASSERT_TRUE(list.Select({0, 2}));  // b and c
    list.SortBy(0);
    EXPECT_EQ(list.Selected(), (std::vector<size_t>{1, 2}));
    EXPECT_FALSE(list.Select({3})) << "past the end";
    EXPECT_EQ(list.Selected(), (std::vector<size_t>{1, 2})) << "unchanged";
}

}  // namespace
}  // namespace revovu
