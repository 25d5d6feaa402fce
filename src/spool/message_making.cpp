/*
 * Turns a stored message into the record the host is notified with, copying its fields and, on
 * request, rewriting the text's line breaks.
 */
#include "spool/message_making.h"

namespace revovu {

std::string MakeLineBreaksUniform(std::string_view text) {
    std::string uniform;
    // Each lone CR or LF grows the text by one character; beyond an eighth the string merely
    // reallocates.
    uniform.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            uniform += "\r\n";
            // Skips the LF of a pair, which would otherwise give a second break; LF CR still
            // counts as two.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            uniform += "\r\n";
        } else {
            uniform += c;
        }
    }
    return uniform;
}

ReceivedMessage MakeReceivedMessage(const StoredMessage& stored, bool replaceCrLf) {
    ReceivedMessage message;
    message.originator = stored.originator;
    message.recipient = stored.recipient;
    message.port = stored.port;
    message.timeStamp = stored.timeStamp;
    message.timeStampStatus = stored.timeStampStatus();
    // Without 8-bit data the info still starts with the space.
    message.info =
        std::string(stored.eightBit ? "8bit;" : "") + " SMSC:" + stored.serviceCentre + ";";
    message.text = replaceCrLf ? MakeLineBreaksUniform(stored.text) : stored.text;
    message.unknownLanguage = stored.unknownLanguage;
    return message;
}

}  // namespace revovu
