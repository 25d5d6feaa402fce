// The one reader over a PDU's hexadecimal text. Every field is taken through it, so no decoding
// step can look past the end of the line, whatever lengths the line claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdu/hex_text.h"

namespace revovu::pdu {

class HexReader {
  public:
    explicit HexReader(std::string_view text) : text_(text) {}

    size_t remaining() const { return text_.size() - position_; }
    std::string_view rest() const { return text_.substr(position_); }

    // The octet at the current position, without moving; false when fewer than two
    // characters remain.
    bool PeekOctet(uint8_t& octet) const {
        if (remaining() < 2) {
            return false;
        }
        octet = HexPairValue(text_[position_], text_[position_ + 1]);
        return true;
    }

    bool ReadOctet(uint8_t& octet) {
        if (!PeekOctet(octet)) {
            return false;
        }
        position_ += 2;
        return true;
    }

    // The next count characters; false, and nothing taken, when fewer remain.
    bool Take(size_t count, std::string_view& piece) {
        if (remaining() < count) {
            return false;
        }
        piece = text_.substr(position_, count);
        position_ += count;
        return true;
    }

    // At most the next count characters.
    std::string_view TakeUpTo(size_t count) {
        std::string_view piece = text_.substr(position_, count);
        position_ += piece.size();
        return piece;
    }

    bool Skip(size_t count) {
        std::string_view ignored;
        return Take(count, ignored);
    }

  private:
    std::string_view text_;
    size_t position_ = 0;
};

}  // namespace revovu::pdu
