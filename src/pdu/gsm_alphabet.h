// The fixed table from Windows-1252 positions to the GSM 03.38 default alphabet that text went
// through before services could choose their alphabet: one character in, one code out, no
// extension table, and a character without a place becomes a space.
#pragma once

#include <array>
#include <cstdint>

namespace revovu::pdu {

// Indexed by a Windows-1252 byte; every entry is a GSM code below 0x80.
extern const std::array<uint8_t, 256> kAnsiToGsmTable;

inline uint8_t AnsiToGsm(uint8_t ansi) {
    return kAnsiToGsmTable[ansi];
}

}  // namespace revovu::pdu
