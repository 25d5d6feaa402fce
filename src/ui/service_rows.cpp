/*
 * Turns a service profile into the headings, widths and text cells of a report list. The cells are
 * in the same order as the columns, so a change to one function needs the same change in the
 * other.
 */
#include "ui/service_rows.h"

#include "platform/string_table.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

constexpr int32_t kNameWidth = 80;
constexpr int32_t kPortWidth = 42;
constexpr int32_t kSmscWidth = 90;
constexpr int32_t kSplittingWidth = 60;

// Splitting switched off is tested first, so a profile that still holds nbsSplitting or
// optimizeSplitting from earlier shows "No".
std::string SplittingText(const CService& service) {
    if (!service.splitting) {
        return LoadString(kNo);
    }
    if (service.nbsSplitting) {
        return LoadString(kNbs);
    }
    return LoadString(service.optimizeSplitting ? kOptimized : kYes);
}

}  // namespace

std::vector<Column> ServiceColumns() {
    return {{LoadString(kNameColumn), kNameWidth},
            {LoadString(kPortColumn), kPortWidth},
            {LoadString(kSmscColumn), kSmscWidth},
            {LoadString(kSplittingColumn), kSplittingWidth}};
}

ReportList::Cells ServiceCells(const CService& service) {
    return {service.name, service.port, service.smsc, SplittingText(service)};
}

}  // namespace revovu::ui
