/*
 * Finds where the service-centre part of a hexadecimal PDU ends, by counting octets without
 * reading the address. ServiceCentreOctets works out the border, and TpduOctets and
 * WithoutServiceCentre build on it and pass its empty result on.
 */
#include "pdu_hex.h"

#include <cctype>

namespace revovu::sim {

bool IsHexText(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0) {
        return false;
    }
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::optional<int> ServiceCentreOctets(std::string_view pduHex) {
    if (!IsHexText(pduHex)) {
        return std::nullopt;
    }
    // A first octet of 07 gives 1 + 7 = 8 octets, so at least 16 digits must be present. IsHexText
    // has already ensured two hexadecimal digits here, so stoi cannot throw.
    int octets = 1 + std::stoi(std::string(pduHex.substr(0, 2)), nullptr, 16);
    if (static_cast<size_t>(octets) * 2 > pduHex.size()) {
        return std::nullopt;
    }
    return octets;
}

std::optional<int> TpduOctets(std::string_view pduHex, bool hasServiceCentre) {
    if (!IsHexText(pduHex)) {
        return std::nullopt;
    }
    int total = static_cast<int>(pduHex.size() / 2);
    if (!hasServiceCentre) {
        return total;
    }
    auto centre = ServiceCentreOctets(pduHex);
    if (!centre) {
        return std::nullopt;
    }
    return total - *centre;
}

std::optional<std::string> WithoutServiceCentre(std::string_view pduHex) {
    auto centre = ServiceCentreOctets(pduHex);
    if (!centre) {
        return std::nullopt;
    }
    return std::string(pduHex.substr(static_cast<size_t>(*centre) * 2));
}

}  // namespace revovu::sim
