// The four columns in which the Services page and the port wizard list services.
#pragma once

#include <string>
#include <vector>

#include "services/service.h"
#include "ui/report_list.h"

namespace revovu::ui {

std::vector<Column> ServiceColumns();
// Name, port, SMSC and how it splits: "No", "Yes", "Optimized", or "NBS" (which wins).
ReportList::Cells ServiceCells(const CService& service);

}  // namespace revovu::ui
