// Texts that tests build by length: letters that change from one position to the next, so every
// slice is recognisable, and a piece repeated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace revovu::test {

inline std::string Letters(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}

inline std::string Repeated(std::string_view piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

}  // namespace revovu::test
