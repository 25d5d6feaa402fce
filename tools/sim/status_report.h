// What the device needs of delivery reports (23.040 9.2.2.3 SMS-STATUS-REPORT): whether a
// submission asked for one and whom it went to, and the report the network sends back, in
// PDU form and in the fields of a text-mode listing (07.05 3.4.2 "+CMGL", 3.4.1 "+CDS").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu::sim {

// 23.040 9.2.3.5: the status-report request bit of an SMS-SUBMIT's first octet.
inline constexpr int kStatusReportRequest = 0x20;

struct ReportRequest {
    int reference = 0;      // what "+CMGS:" answered
    std::string recipient;  // "+4917..." or national digits
};

// The recipient of an SMS-SUBMIT TPDU (hexadecimal, without the service-centre part) when its
// first octet asks for a report; nothing when it does not, or the PDU is too short to say.
std::optional<std::string> ReportedRecipient(std::string_view tpduHex);

struct StatusReport {
    int reference = 0;
    std::string recipient;
    std::string submitted;   // "yy/MM/dd,hh:mm:ss+zz": TP-SCTS
    std::string discharged;  // TP-DT
    int status = 0;          // TP-ST
};

// The report as the network delivers it: the service-centre part, then the TPDU (first octet
// SMS-STATUS-REPORT with "no more messages", TP-MR, TP-RA, TP-SCTS, TP-DT, TP-ST).
std::string StatusReportPdu(const StatusReport& report, const std::string& serviceCentre);
// "<fo>,<mr>,<ra>,<tora>,<scts>,<dt>,<st>" of a text-mode listing or "+CDS:".
std::string StatusReportFields(const StatusReport& report);

}  // namespace revovu::sim
