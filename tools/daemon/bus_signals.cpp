// The library's three events as signals of the component object.
#include <string>

#include "bus_names.h"
#include "bus_text.h"
#include "daemon_context.h"

namespace revovu::daemon {
namespace {

// The messageType argument of both MessageSent and MessageIncoming, whatever the message.
constexpr int32_t kShortMessage = 1;

// The arguments go through varargs, so their order and widths must follow the type string by hand:
// x takes 64 bits, d a double. The same string stands in the vtable of component_object.cpp and
// has to change with it.
int Emit(sd_bus* bus, const SentEvent& e) {
    return sd_bus_emit_signal(bus, kObjectPath, kComponentInterface, "MessageSent", "iisiiiiidxs",
                              e.id, kShortMessage, BusText(e.workstation).c_str(), e.status,
                              e.protocolResult, e.parts, e.resendAttempts, e.duration, e.time,
                              UnixTime(e.time), BusText(e.info).c_str());
}

int Emit(sd_bus* bus, const InfoEvent& e) {
    return sd_bus_emit_signal(bus, kObjectPath, kComponentInterface, "MessageInfo", "iss", e.status,
                              BusText(e.info).c_str(), BusText(e.workstation).c_str());
}

int Emit(sd_bus* bus, const IncomingEvent& e) {
    const Incoming& m = e.message;
    return sd_bus_emit_signal(bus, kObjectPath, kComponentInterface, "MessageIncoming", "xissdxss",
                              m.id, kShortMessage, BusText(m.originator).c_str(),
                              BusText(m.recipient).c_str(), m.timeStamp, UnixTime(m.timeStamp),
                              BusText(m.text).c_str(), BusText(m.info).c_str());
}

}  // namespace

// Belongs on the main loop's thread, which owns the bus; Serve calls it once more after the
// library has stopped, for the outcomes of the stop.
void EmitEvents(DaemonContext& context) {
    for (const Event& event : context.events.TakeAll()) {
        const int result = std::visit([&](const auto& e) { return Emit(context.bus, e); }, event);
        if (result < 0) {
            context.log.Line(std::string("a signal could not be sent: ") + strerror(-result));
        }
        // The hook gets the message even when its signal failed.
        if (const auto* incoming = std::get_if<IncomingEvent>(&event);
            incoming != nullptr && context.receiveHook) {
            context.receiveHook->Hand(incoming->message);
        }
    }
}

}  // namespace revovu::daemon
