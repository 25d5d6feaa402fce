// How one message part goes out: what the encoder and the device need besides the number and
// the text.
#pragma once

#include <string>
#include <string_view>

#include "pdu/gsm_text.h"

namespace revovu {

struct SubmitForm {
    std::string_view smsc{};    // empty: the port's default service centre
    bool eightBit = false;      // the text is 8-bit data written as hexadecimal digits
    bool flash = false;         // class 0
    bool notification = false;  // carried, not used
    // How the text travels (ignored for eight-bit data); in text mode the device codes the
    // text, in 7-bit unless the coding is UCS2.
    pdu::TextCoding coding = pdu::TextCoding::kDefault7Bit;
    // The user data header's elements, without its length octet; empty for none.
    std::string header{};
    bool statusReport = false;  // ask the network for a delivery report
};

}  // namespace revovu
