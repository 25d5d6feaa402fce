// Any bytes a device pushes, cut into chunks wherever the input says: "+CMT:" indications in
// text or PDU form are delivered with the fields of a pushed message of this port, "+CDS:"
// delivery reports likewise, "+CMTI:" and "+CDSI:" as store notices; and the same messages,
// reports and notices come whether the bytes came whole or in those chunks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "played_device.h"

namespace {

using revovu::StoredMessage;
using revovu::fuzz::PlayedDevice;
using revovu::fuzz::Require;
using revovu::fuzz::SameMessage;

struct Settings {
    std::string characterSet;
    bool noCentreField = false;
};

struct Pushed {
    std::vector<StoredMessage> messages;
    std::vector<revovu::DeliveryReport> reports;
    int notices = 0;

    explicit Pushed(const Settings& settings) {
        device.UseCharacterSet(settings.characterSet);
        if (settings.noCentreField) {
            device.LeaveCentreFieldOut();
        }
        device.SetNewMessageCallback([this](const StoredMessage& m) { messages.push_back(m); });
        device.SetDeliveryReportCallback(
            [this](const revovu::DeliveryReport& r) { reports.push_back(r); });
        device.SetStoreNoticeCallback([this] { ++notices; });
    }

    PlayedDevice device;
};

void CheckPushed(const PlayedDevice& device, const StoredMessage& m) {
    Require(m.index == revovu::kPushedMessageIndex && m.status == revovu::kStatusReceivedUnread);
    Require(m.recipient == device.GetOwnNumber() && m.port == device.GetPortName());
    Require(m.eightBit == 0 || m.eightBit == 1);
    Require(m.eightBit == 1 || revovu::IsValidUtf8(m.text));
    Require(m.timeZone >= -99 && m.timeZone <= 99);
}

void CheckReport(const PlayedDevice& device, const revovu::DeliveryReport& r) {
    Require(r.index == revovu::kPushedMessageIndex && r.port == device.GetPortName());
    Require(r.messageReference >= 0 && r.messageReference <= 255);
    Require(r.reportStatus >= 0 && r.reportStatus <= 255);
    Require(revovu::IsValidUtf8(r.recipient));
}

bool SameReport(const revovu::DeliveryReport& a, const revovu::DeliveryReport& b) {
    return a.messageReference == b.messageReference && a.recipient == b.recipient &&
           a.reportStatus == b.reportStatus && a.dischargeZone == b.dischargeZone &&
           a.discharged.value() == b.discharged.value() &&
           a.submitted.value() == b.submitted.value();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    Settings settings;
    settings.characterSet = revovu::fuzz::PickCharacterSet(input);
    settings.noCentreField = input.ConsumeBool();
    std::vector<size_t> cuts(input.ConsumeIntegralInRange<size_t>(0, 32));
    for (size_t& cut : cuts) {
        cut = input.ConsumeIntegralInRange<size_t>(0, 64);  // 0: the empty chunk after a burst
    }
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    Pushed whole(settings);
    whole.device.Receive(bytes);

    Pushed chunked(settings);
    size_t at = 0;
    for (size_t cut : cuts) {
        const size_t length = std::min(cut, bytes.size() - at);
        chunked.device.Receive(bytes.substr(at, length));
        at += length;
    }
    chunked.device.Receive(bytes.substr(at));
    chunked.device.Receive({});

    Require(whole.messages.size() == chunked.messages.size());
    for (size_t i = 0; i < whole.messages.size(); ++i) {
        CheckPushed(whole.device, whole.messages[i]);
        CheckPushed(chunked.device, chunked.messages[i]);
        Require(SameMessage(whole.messages[i], chunked.messages[i]));
    }
    Require(whole.notices == chunked.notices);
    Require(whole.reports.size() == chunked.reports.size());
    for (size_t i = 0; i < whole.reports.size(); ++i) {
        CheckReport(whole.device, whole.reports[i]);
        Require(SameReport(whole.reports[i], chunked.reports[i]));
    }
    return 0;
}
