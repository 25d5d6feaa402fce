/*
 * Prints the rows as right-aligned number columns under a heading, naming a fault only on the
 * first of its consecutive rows.
 */
#include "fault_table.h"

#include <iomanip>

namespace revovu::test {

void PrintTable(std::ostream& out, const std::vector<PhaseRow>& rows) {
    // The generic parameters let the heading's words and the rows' numbers share the same widths.
    // setw holds for one output only, so each column sets its own.
    const auto line = [&](const std::string& fault, const std::string& phase, const auto& queued,
                          const auto& sent, const auto& failed, const auto& unreported,
                          const auto& took) {
        out << std::left << std::setw(20) << fault << std::setw(9) << phase << std::right
            << std::setw(7) << queued << std::setw(6) << sent << std::setw(8) << failed
            << std::setw(12) << unreported << std::setw(9) << took << "\n";
    };
    line("fault", "phase", "queued", "sent", "failed", "unreported", "ms");
    std::string lastFault;
    for (const PhaseRow& row : rows) {
        line(row.fault == lastFault ? "" : row.fault, row.phase, row.queued, row.sent, row.failed,
             row.unreported, row.took.count());
        lastFault = row.fault;
    }
}

}  // namespace revovu::test
