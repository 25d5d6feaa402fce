// What the inbox makes of a message read from a device or pushed by it.
#pragma once

#include <string>
#include <string_view>

#include "device/stored_message.h"
#include "spool/received_message.h"

namespace revovu {

// Every line break (CR LF, a lone CR, a lone LF) written as CR LF.
std::string MakeLineBreaksUniform(std::string_view text);

// The record for the message-received notification; the info tells 8-bit data and the
// service centre ("8bit; SMSC:+49...;"), and with replaceCrLf the text's line breaks are
// made uniform.
ReceivedMessage MakeReceivedMessage(const StoredMessage& stored, bool replaceCrLf);

}  // namespace revovu
