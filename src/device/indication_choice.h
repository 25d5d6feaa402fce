// Which new-message indications to ask a device for (GSM 07.05 3.4.1 AT+CNMI), from what its
// "AT+CNMI=?" offers: "+CMTI:" for every message it stores (<mt> 1), and delivery reports
// routed to the host (<ds> 1 pushes them as "+CDS:", 2 stores them and says "+CDSI:").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu {

// The answer of "AT+CNMI=?": nullopt when it offers nothing of use (neither <mt> 1 nor a <ds>
// other than 0) or cannot be read. Else the command that asks for what it offers: <mode> 2
// where offered (indications wait while the line is busy), else 1; <mt> 1 where offered,
// else 0; <bm> 0; <ds> 1 where offered, else 2, else 0; <bfr> 0 where asked.
std::optional<std::string> IndicationCommand(std::string_view testResponse);

}  // namespace revovu
