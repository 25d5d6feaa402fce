// A CGsmDevice without a line: every transaction is answered by the next text of a queue (an
// empty answer once the queue is used up, as a silent device gives), and received chunks are
// handed to OnReceive directly. Fuzz targets play device answers through it at full speed.
#pragma once

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "device/gsm_device.h"
#include "fuzz_require.h"
#include "platform/utf8.h"

namespace revovu::fuzz {

// The same message read twice: every field alike, and a time of reading (where no time stamp
// could be read) taken a moment apart.
inline bool SameMessage(const StoredMessage& a, const StoredMessage& b) {
    constexpr double kTwoSeconds = 2.0 / 86400.0;
    return a.index == b.index && a.status == b.status && a.originator == b.originator &&
           a.recipient == b.recipient && a.port == b.port && a.text == b.text &&
           a.timeZone == b.timeZone && a.eightBit == b.eightBit &&
           a.serviceCentre == b.serviceCentre && a.timeStampStatus() == b.timeStampStatus() &&
           std::fabs(a.timeStamp.value() - b.timeStamp.value()) <= kTwoSeconds;
}

// Below 0x20, or DEL: a byte that ends, cancels or edits what the device has taken so far.
inline bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// A command line carries one control byte, the CR at its end.
inline bool IsOneCommandLine(std::string_view line) {
    if (!line.ends_with('\r')) {
        return false;
    }
    line.remove_suffix(1);
    return std::none_of(line.begin(), line.end(), IsControlByte);
}

// A text-mode message ends at its Ctrl-Z; before it the only control bytes are its line ends.
inline bool IsOneMessage(std::string_view message) {
    if (!message.ends_with('\x1a')) {
        return false;
    }
    message.remove_suffix(1);
    return std::none_of(message.begin(), message.end(),
                        [](char c) { return IsControlByte(c) && c != '\r' && c != '\n'; });
}

// A character set a device may be in: not known, each one known here, and one that is not.
template <typename Input>
std::string PickCharacterSet(Input& input) {
    static constexpr std::string_view kSets[] = {"",    "GSM",    "HEX",     "UCS2",
                                                 "IRA", "8859-1", "PCCP437", "PCDN"};
    return std::string(
        kSets[input.template ConsumeIntegralInRange<size_t>(0, std::size(kSets) - 1)]);
}

class PlayedDevice : public CGsmDevice {
  public:
    PlayedDevice() {
        SetPortName("/dev/played");
        SetOwnNumber("+491709999999");
    }

    std::deque<std::string> answers;
    std::string answerOnceUsedUp;       // what answers once the queue is used up
    std::vector<std::string> commands;  // every command and message written, in order
    std::string pduNoSmscList;          // the port's "Models PDU No SMSC" list
    std::string initText;               // the port's init text

    void Receive(std::string chunk) { OnReceive(std::move(chunk)); }
    void UseCharacterSet(std::string name) { RecordCharacterSet(std::move(name)); }
    // As a model on the "Models PDU No SMSC" list: PDUs without the service-centre field.
    void LeaveCentreFieldOut() {
        pduNoSmscList = "|";  // an empty item matches every model
        answers.push_front("\r\nany model\r\n\r\nOK\r\n");
        answers.push_front("\r\nOK\r\n");
        Require(ApplyModelQuirks() == 1 && SmscInPdu() == 0);
    }

  protected:
    // What a host passes in must not change a command's shape: one command line each, and
    // after the prompt one message.
    std::string Transact(std::string_view command, const ReadTime&, const ResponseRule&) override {
        Require(messageDue_ ? IsOneMessage(command) : IsOneCommandLine(command));
        messageDue_ = false;
        return Answer(command);
    }
    std::string Prompt(std::string_view command) override {
        Require(IsOneCommandLine(command));
        std::string answer = Answer(command);
        messageDue_ = answer.find('>') != std::string::npos;
        return answer;
    }
    std::string ModelList(int which) override {
        return which == kModelsPduNoSmsc ? pduNoSmscList : std::string();
    }
    std::string InitText() const override { return initText; }

  private:
    std::string Answer(std::string_view command) {
        commands.emplace_back(command);
        if (answers.empty()) {
            return answerOnceUsedUp;
        }
        std::string answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }

    bool messageDue_ = false;  // the prompt came: the message is written next
};

}  // namespace revovu::fuzz
