// A CGsmDevice without a line: every transaction is answered by the next text of a queue (an
// empty answer once the queue is used up, as a silent device gives), and received chunks are
// handed to OnReceive directly. Fuzz targets play device answers through it at full speed.
#pragma once

#include <cmath>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "device/gsm_device.h"
#include "fuzz_require.h"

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

class PlayedDevice : public CGsmDevice {
  public:
    PlayedDevice() {
        SetPortName("/dev/played");
        SetOwnNumber("+491709999999");
    }

    std::deque<std::string> answers;
    std::vector<std::string> commands;  // every command written, in order
    std::string pduNoSmscList;          // the port's "Models PDU No SMSC" list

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
    // A command line carries its one CR at its end and neither ends nor cancels a message:
    // what a host passes in must not change that.
    std::string Transact(std::string_view command, const ReadTime&, const ResponseRule&) override {
        Require(!command.empty() && command.find('\r') == command.size() - 1 &&
                command.find_first_of("\n\x1a\x1b") == std::string_view::npos);
        commands.emplace_back(command);
        if (answers.empty()) {
            return {};
        }
        std::string answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
    std::string ModelList(int which) override {
        return which == kModelsPduNoSmsc ? pduNoSmscList : std::string();
    }
};

}  // namespace revovu::fuzz
