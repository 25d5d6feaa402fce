// Any bytes as the answer to "AT+CMGL" in text mode (texts in any character set, one not known
// here among them) and in PDU mode (with or without the service-centre field): the listing
// gives the records it could read, each one of this port with a UTF-8 text, its status reports
// apart from them, never more of both than the answer names, and the same records when read
// again.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "played_device.h"

namespace {

using revovu::StoredMessage;
using revovu::fuzz::PlayedDevice;
using revovu::fuzz::Require;
using revovu::fuzz::SameMessage;

const std::string kStoreSize = "\r\n+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30\r\n\r\nOK\r\n";

size_t Occurrences(const std::string& text, std::string_view what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

void CheckRecord(const PlayedDevice& device, const StoredMessage& m, bool pduMode) {
    Require(m.recipient == device.GetOwnNumber() && m.port == device.GetPortName());
    Require(m.eightBit == 1 || revovu::IsValidUtf8(m.text));
    Require(m.timeZone >= -99 && m.timeZone <= 99);
    if (pduMode) {
        Require(m.eightBit == 0 || m.eightBit == 1);
        return;
    }
    Require(m.eightBit == 0 && m.serviceCentre.empty());
    Require(m.status >= -1 && m.status <= revovu::kStatusAll);
    Require(m.originator.find('"') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    PlayedDevice device;
    const bool pduMode = input.ConsumeBool();
    device.UseCharacterSet(revovu::fuzz::PickCharacterSet(input));
    if (input.ConsumeBool()) {
        device.LeaveCentreFieldOut();
    }
    device.answers.push_back("\r\nOK\r\n");
    Require(device.SetMessageFormat(pduMode ? revovu::kFormatPdu : revovu::kFormatText) == 1);
    const std::string answer = input.ConsumeRemainingBytesAsString();

    // The store's size comes first: it bounds how long the listing may take.
    device.answers.push_back(kStoreSize);
    device.answers.push_back(answer);
    const int count = device.ListMessages();
    Require(device.commands.size() >= 2 && device.commands.end()[-2] == "AT+CPMS?\r");
    Require(device.commands.back() == (pduMode ? "AT+CMGL=4\r" : "AT+CMGL=\"ALL\"\r"));
    const std::vector<StoredMessage> listed = device.MessageList();
    Require(count >= 0 && static_cast<size_t>(count) == listed.size());
    const std::vector<revovu::DeliveryReport> reports = device.TakeReportList();
    Require(listed.size() + reports.size() <= Occurrences(answer, "+CMGL:"));
    for (const revovu::DeliveryReport& r : reports) {
        Require(r.port == device.GetPortName() && revovu::IsValidUtf8(r.recipient));
        Require(r.reportStatus >= 0 && r.reportStatus <= 255);
    }
    std::set<int32_t> indexes;
    for (const StoredMessage& m : listed) {
        CheckRecord(device, m, pduMode);
        const StoredMessage* found = device.FindStoredMessage(m.index);
        Require(found != nullptr && found->index == m.index);
        // A PDU listing keeps one record per index, the last one listed.
        Require(indexes.insert(m.index).second || !pduMode);
    }

    device.answers.push_back(kStoreSize);
    device.answers.push_back(answer);
    Require(device.ListMessages() == count);
    const std::vector<StoredMessage>& again = device.MessageList();
    Require(std::equal(again.begin(), again.end(), listed.begin(), listed.end(), SameMessage));
    Require(device.TakeReportList().size() == reports.size());
    return 0;
}
