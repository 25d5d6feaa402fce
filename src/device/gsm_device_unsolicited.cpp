// New-message indications the device pushes without being asked (GSM 07.05 3.4.1, "+CMT:" in
// text mode). Every received chunk passes through here on the reader thread; an indication
// may arrive split anywhere, and one chunk may carry several.
#include "device/at_parse.h"
#include "device/gsm_device.h"

namespace revovu {
namespace {

constexpr std::string_view kIndicationPrefix = "+CMT:";

// The part of the buffer's end that could be the start of "+CMT:", which the next chunk may
// complete.
std::string_view PossiblePrefixStart(std::string_view buffer) {
    for (size_t length = kIndicationPrefix.size() - 1; length > 0; --length) {
        if (buffer.ends_with(kIndicationPrefix.substr(0, length))) {
            return buffer.substr(buffer.size() - length);
        }
    }
    return {};
}

}  // namespace

void CGsmDevice::OnReceive(std::string chunk) {
    LogReceived(chunk);
    unsolicitedBuffer_ += chunk;
    while (true) {
        size_t found = unsolicitedBuffer_.find(kIndicationPrefix);
        if (found == std::string::npos) {
            unsolicitedBuffer_ = std::string(PossiblePrefixStart(unsolicitedBuffer_));
            return;
        }
        unsolicitedBuffer_.erase(0, found);  // what came before is no indication
        if (!TakeIndication()) {
            return;  // incomplete: wait for more
        }
    }
}

// Reads the indication at the start of the buffer: the header line "+CMT: <oa>,[<alpha>],
// <scts>..." and the text on the next line. False while either line is incomplete. A header
// that is not of the text-mode form (a PDU-mode indication) is dropped with its line, so it
// cannot take later command responses for its fields.
bool CGsmDevice::TakeIndication() {
    std::string_view buffer = unsolicitedBuffer_;
    at::FieldReader reader(buffer);
    reader.Advance(kIndicationPrefix.size());
    std::optional<std::string_view> header = reader.UpTo('\r');
    if (!header) {
        return false;
    }
    std::optional<at::TextHeaderFields> fields = at::ReadTextHeaderFields(*header);
    if (!fields || !fields->timeStampField) {
        unsolicitedBuffer_.erase(0, buffer.size() - reader.Rest().size());
        return true;
    }
    if (reader.Peek() == '\n') {
        reader.Advance(1);
    }
    std::optional<std::string_view> text = reader.UpTo('\r');
    if (!text) {
        return false;
    }
    StoredMessage message = NewRecord();
    message.index = kPushedMessageIndex;
    message.status = kStatusReceivedUnread;
    message.originator = std::move(fields->originator);
    SetTextTimeStamp(message, fields->timeStamp);
    message.text = TextFromDevice(*text);
    unsolicitedBuffer_.erase(0, buffer.size() - reader.Rest().size());
    DeliverIndication(message);
    return true;
}

void CGsmDevice::DeliverIndication(const StoredMessage& message) {
    NewMessageCallback callback;
    {
        std::lock_guard lock(sharedMutex_);
        callback = newMessageCallback_;
    }
    if (callback) {
        callback(message);
    }
}

}  // namespace revovu
