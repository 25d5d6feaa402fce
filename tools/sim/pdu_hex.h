// The little the device must know of a PDU: that it is hexadecimal, and where the service-centre
// part (its length octet and the address, 07.05 3.1) ends and the TPDU begins.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace revovu::sim {

bool IsHexText(std::string_view text);

// Octets of the service-centre part at the front of the PDU: 1 + the value of its first octet.
// Nothing when the text is not hexadecimal or too short for the part it announces.
std::optional<int> ServiceCentreOctets(std::string_view pduHex);

// Octets of the TPDU alone (what "+CMGL: idx,stat,,len" and "AT+CMGS=len" count).
std::optional<int> TpduOctets(std::string_view pduHex, bool hasServiceCentre);

// The TPDU alone, for a device that keeps no service-centre part in its PDUs.
std::optional<std::string> WithoutServiceCentre(std::string_view pduHex);

}  // namespace revovu::sim
