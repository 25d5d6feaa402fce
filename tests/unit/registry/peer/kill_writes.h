// What the registry peer's "write-on" writes, so that a test can tell what must read back.
#pragma once

#include <cstdint>
#include <string>

namespace revovu::test {

inline std::string KillWriteGroup(uint32_t i) {
    return "Group " + std::to_string(i % 5);
}

inline std::string KillWriteName(uint32_t i) {
    return "Value " + std::to_string(i);
}

// Texts of many lengths (up to 900 bytes and a little), so that writes fill and spill the
// database's pages.
inline std::string KillWriteText(uint32_t i) {
    std::string text = "write " + std::to_string(i) + " ";
    text.append(i * 37 % 900, static_cast<char>('a' + i % 26));
    return text;
}

}  // namespace revovu::test
