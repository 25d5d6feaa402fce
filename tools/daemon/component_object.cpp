// org.revovu.Component1: the exported functions of the library as methods, each answering
// the status code and its out values, and its events as signals.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bus_names.h"
#include "bus_text.h"
#include "daemon_context.h"
#include "library_text.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "revovu/revovu.h"

namespace revovu::daemon {
namespace {

// The userdata is the address AddComponentObject registered, so the context has to outlive the
// object on the bus.
DaemonContext& Context(void* userdata) {
    return *static_cast<DaemonContext*>(userdata);
}

// The reply with a status and an array of texts.
int ReplyWithList(sd_bus_message* call, int32_t status, const std::string& list) {
    // Stays null when the reply cannot be created; the unref at the end accepts that, so there is
    // one way out for success and failure.
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) {
        r = sd_bus_message_append(reply, "i", status);
    }
    if (r >= 0) {
        r = sd_bus_message_open_container(reply, 'a', "s");
    }
    // r holds the first error and each later step is skipped once it is negative, so a half-built
    // reply is never sent. An empty list still gives a valid reply with an empty array.
    for (const std::string& item : ListItems(list)) {
        if (r >= 0) {
            r = sd_bus_message_append(reply, "s", BusText(item).c_str());
        }
    }
    if (r >= 0) {
        r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) {
        // With a null bus the reply goes out on the connection it was made for, that of the call.
        r = sd_bus_send(nullptr, reply, nullptr);
    }
    sd_bus_message_unref(reply);
    return r;
}

// Stored, queued and answered by the main loop once its batch is in the store.
int MessageSend(sd_bus_message* call, void* userdata, sd_bus_error*) {
    // These will point into the call message and are valid only as long as it is; HostText below
    // makes copies of its own.
    const char *service, *workstation, *destination, *originator, *text;
    double sendTime = 0;
    int32_t options = 0, id = 0;
    int r = sd_bus_message_read(call, "ssssdisi", &service, &workstation, &destination, &originator,
                                &sendTime, &options, &text, &id);
    // sd-bus turns a negative return into an error reply to the caller, so no handler here answers
    // a call it could not read.
    if (r < 0) {
        return r;
    }
    // A D-Bus double may be NaN or infinite, which is no date. Such a call is answered at once
    // with the caller's own identifier and never reaches the batch.
    if (!std::isfinite(sendTime)) {
        return sd_bus_reply_method_return(call, "ii", REVOVU_MALFORMED, id);
    }
    // The extra reference keeps the call alive after this handler returns, since the reply is made
    // from it later. The push needs no lock because handlers and the submission of the batch share
    // the main loop's thread.
    Context(userdata).pending.push_back(
        {sd_bus_message_ref(call),
         {id, HostText(service), HostText(workstation), HostText(destination), HostText(originator),
          sendTime, options, HostText(text)}});
    // A positive value tells sd-bus that the call is taken care of, though no reply has been sent
    // yet.
    return 1;
}

// With a shared store, the waiting rows no daemon holds go as well.
int MessageDelete(sd_bus_message* call, void* userdata, sd_bus_error*) {
    int32_t id = 0;
    const char* workstation = nullptr;
    int r = sd_bus_message_read(call, "is", &id, &workstation);
    if (r < 0) {
        return r;
    }
    int32_t count = 0;
    // The library deletes first and its count starts the total; the shared store is asked only
    // when this succeeded.
    int32_t status = PVMessageDelete(id, &count, HostText(workstation).c_str());
    if (PgStore* shared = Context(userdata).shared; shared != nullptr && status == REVOVU_OK) {
        const int32_t rows = shared->DeleteWaiting(id, workstation);
        // A negative row count means that the store failed: the status turns to failed, but the
        // library's deletions stay counted. With 2 deleted by the library, 3 rows give OK and 5,
        // while -1 gives failed and 2.
        status = rows < 0 ? REVOVU_FAILED : status;
        count += std::max(rows, 0);
    }
    return sd_bus_reply_method_return(call, "ii", status, count);
}

// SpoolerStart, SpoolerStop and SpoolerTransmitNow: the bits in, the bits out.
template <int32_t (*Operation)(int32_t*)>
int SpoolerCall(sd_bus_message* call, void*, sd_bus_error*) {
    // The operation is a template argument because the vtable takes plain function pointers: each
    // instance is a handler of its own with nothing to look up at run time. The one variable
    // serves as request and answer, since the operation overwrites the bits it was given.
    int32_t spoolers = 0;
    int r = sd_bus_message_read(call, "i", &spoolers);
    if (r < 0) {
        return r;
    }
    const int32_t status = Operation(&spoolers);
    return sd_bus_reply_method_return(call, "ii", status, spoolers);
}

int SpoolerGetStatus(sd_bus_message* call, void*, sd_bus_error*) {
    int32_t type = 0;
    int r = sd_bus_message_read(call, "i", &type);
    if (r < 0) {
        return r;
    }
    // Zeros are what the client sees for any value the library leaves unset, for instance when it
    // refuses the type.
    int32_t state = 0, messageType = 0, count = 0;
    const int32_t status = PVSpoolerGetStatus(type, &state, &messageType, &count);
    return sd_bus_reply_method_return(call, "iiii", status, state, messageType, count);
}

int ServiceGetNames(sd_bus_message* call, void*, sd_bus_error*) {
    // The lambda fits the three-argument library function to the buffer and size form CopiedText
    // calls; the names come back as one bar-separated text, which ReplyWithList splits into the
    // array.
    const auto [status, names] = CopiedText(
        [](char* buffer, int32_t* size) { return PVServiceGetNames(buffer, size, nullptr); });
    return ReplyWithList(call, status, names);
}

int ServiceGetProps(sd_bus_message* call, void*, sd_bus_error*) {
    const char* service = nullptr;
    int r = sd_bus_message_read(call, "s", &service);
    if (r < 0) {
        return r;
    }
    int32_t messageType = 0;
    // The message type is set as a side effect of the call inside the lambda, so it may be read
    // only after CopiedText has returned.
    const auto [status, props] = CopiedText([&](char* buffer, int32_t* size) {
        return PVServiceGetProps(HostText(service).c_str(), &messageType, buffer, size);
    });
    return sd_bus_reply_method_return(call, "iis", status, messageType, BusText(props).c_str());
}

int LibraryGetName(sd_bus_message* call, void*, sd_bus_error*) {
    // This function already has the buffer and size form, so it is passed without a lambda.
    const auto [status, name] = CopiedText(PVLibraryGetName);
    return sd_bus_reply_method_return(call, "is", status, BusText(name).c_str());
}

int LibraryGetAPIVersion(sd_bus_message* call, void*, sd_bus_error*) {
    int32_t version = 0;
    const int32_t status = PVLibraryGetAPIVersion(&version);
    return sd_bus_reply_method_return(call, "ii", status, version);
}

int DeviceGetPorts(sd_bus_message* call, void*, sd_bus_error*) {
    const auto [status, ports] = CopiedText(
        [](char* buffer, int32_t* size) { return PVIDeviceGetPorts(buffer, size, nullptr); });
    return ReplyWithList(call, status, ports);
}

// The stored outcome of a message queued through the daemon; status -1 for an identifier
// the store does not hold.
int MessageGetOutcome(sd_bus_message* call, void* userdata, sd_bus_error*) {
    int32_t id = 0;
    int r = sd_bus_message_read(call, "i", &id);
    if (r < 0) {
        return r;
    }
    // Asks the store and not the library, so the answer does not depend on what the library still
    // remembers.
    const std::optional<Outcome> o = Context(userdata).store->OutcomeOf(id);
    // Stands in for a missing outcome, so that the reply always has all nine values. The client
    // must go by the status, as the other fields are then only defaults.
    const Outcome none;
    const Outcome& shown = o ? *o : none;
    return sd_bus_reply_method_return(call, "isiiiidxs", o ? REVOVU_OK : REVOVU_FAILED,
                                      o ? shown.state.c_str() : "", shown.status,
                                      shown.protocolResult, shown.parts, shown.tries, shown.time,
                                      UnixTime(shown.time), BusText(shown.info).c_str());
}

// One value of the component key as its two readings give it (the daemon's registry may be
// one its clients cannot read); status -1 when the key is missing.
int ConfigGetValue(sd_bus_message* call, void*, sd_bus_error*) {
    const char* name = nullptr;
    int r = sd_bus_message_read(call, "s", &name);
    if (r < 0) {
        return r;
    }
    // Opened anew for each call, so a value changed while the daemon runs is seen without a
    // reload.
    const std::optional<reg::Key> key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    std::string text;
    uint32_t number = 0;
    // Both readings are tried and reported by their own flags, so a client can tell an empty text
    // or a zero from a value that is not there. A missing value under an existing key gives status
    // OK with both flags false; a missing key skips the readings.
    const bool hasText = key && key->ReadString(name, text);
    const bool hasNumber = key && key->ReadNumber(name, number);
    // The text is only repaired as UTF-8 and not decoded from the host code page, unlike the
    // library's texts in the other replies.
    return sd_bus_reply_method_return(call, "ibsbu", key ? REVOVU_OK : REVOVU_FAILED, hasText,
                                      ValidUtf8(text).c_str(), hasNumber, number);
}

// Without this flag sd-bus makes a privilege check of its own before it calls the handler.
constexpr uint64_t kMethod = SD_BUS_VTABLE_UNPRIVILEGED;  // the bus policy decides who calls

// Each entry ties a name and its in and out types to a handler. The types must agree with what the
// handler reads and appends, and the parameter names must be as many as the types, or clients are
// shown a wrong interface. The signal entries have no handler: they only describe what
// bus_signals.cpp emits. sd-bus keeps a pointer to the table, so it must stay static.
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD_WITH_NAMES(
        "MessageSend", "ssssdisi",
        SD_BUS_PARAM(service) SD_BUS_PARAM(workstation) SD_BUS_PARAM(destination)
            SD_BUS_PARAM(originator) SD_BUS_PARAM(sendTime) SD_BUS_PARAM(options) SD_BUS_PARAM(text)
                SD_BUS_PARAM(messageId),
        "ii", SD_BUS_PARAM(status) SD_BUS_PARAM(messageId), MessageSend, kMethod),
    SD_BUS_METHOD_WITH_NAMES("MessageDelete", "is",
                             SD_BUS_PARAM(messageId) SD_BUS_PARAM(workstation), "ii",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(count), MessageDelete, kMethod),
    SD_BUS_METHOD_WITH_NAMES("SpoolerStart", "i", SD_BUS_PARAM(spoolers), "ii",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(spoolers),
                             SpoolerCall<PVSpoolerStart>, kMethod),
    SD_BUS_METHOD_WITH_NAMES("SpoolerStop", "i", SD_BUS_PARAM(spoolers), "ii",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(spoolers),
                             SpoolerCall<PVSpoolerStop>, kMethod),
    SD_BUS_METHOD_WITH_NAMES("SpoolerTransmitNow", "i", SD_BUS_PARAM(spoolers), "ii",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(spoolers),
                             SpoolerCall<PVSpoolerTransmitNow>, kMethod),
    SD_BUS_METHOD_WITH_NAMES("SpoolerGetStatus", "i", SD_BUS_PARAM(type), "iiii",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(spoolerStatus)
                                 SD_BUS_PARAM(messageType) SD_BUS_PARAM(count),
                             SpoolerGetStatus, kMethod),
    SD_BUS_METHOD_WITH_NAMES("ServiceGetNames", "", , "ias",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(names), ServiceGetNames, kMethod),
    SD_BUS_METHOD_WITH_NAMES("ServiceGetProps", "s", SD_BUS_PARAM(service), "iis",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(messageType)
                                 SD_BUS_PARAM(properties),
                             ServiceGetProps, kMethod),
    SD_BUS_METHOD_WITH_NAMES("LibraryGetName", "", , "is", SD_BUS_PARAM(status) SD_BUS_PARAM(name),
                             LibraryGetName, kMethod),
    SD_BUS_METHOD_WITH_NAMES("LibraryGetAPIVersion", "", , "ii",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(version), LibraryGetAPIVersion,
                             kMethod),
    SD_BUS_METHOD_WITH_NAMES("DeviceGetPorts", "", , "ias",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(ports), DeviceGetPorts, kMethod),
    SD_BUS_METHOD_WITH_NAMES("MessageGetOutcome", "i", SD_BUS_PARAM(messageId), "isiiiidxs",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(state) SD_BUS_PARAM(sendStatus)
                                 SD_BUS_PARAM(protocolResult) SD_BUS_PARAM(parts)
                                     SD_BUS_PARAM(resendAttempts) SD_BUS_PARAM(transmissionTime)
                                         SD_BUS_PARAM(transmissionUnixTime) SD_BUS_PARAM(info),
                             MessageGetOutcome, kMethod),
    SD_BUS_METHOD_WITH_NAMES("ConfigGetValue", "s", SD_BUS_PARAM(name), "ibsbu",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(hasText) SD_BUS_PARAM(text)
                                 SD_BUS_PARAM(hasNumber) SD_BUS_PARAM(number),
                             ConfigGetValue, kMethod),
    SD_BUS_SIGNAL_WITH_NAMES(
        "MessageSent", "iisiiiiidxs",
        SD_BUS_PARAM(messageId) SD_BUS_PARAM(messageType) SD_BUS_PARAM(workstation)
            SD_BUS_PARAM(status) SD_BUS_PARAM(protocolResult) SD_BUS_PARAM(parts)
                SD_BUS_PARAM(resendAttempts) SD_BUS_PARAM(duration) SD_BUS_PARAM(transmissionTime)
                    SD_BUS_PARAM(transmissionUnixTime) SD_BUS_PARAM(info),
        0),
    SD_BUS_SIGNAL_WITH_NAMES("MessageInfo", "iss",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(info) SD_BUS_PARAM(workstation), 0),
    SD_BUS_SIGNAL_WITH_NAMES("MessageIncoming", "xissdxss",
                             SD_BUS_PARAM(storeId) SD_BUS_PARAM(messageType)
                                 SD_BUS_PARAM(originator) SD_BUS_PARAM(recipient)
                                     SD_BUS_PARAM(timeStamp) SD_BUS_PARAM(timeStampUnixTime)
                                         SD_BUS_PARAM(text) SD_BUS_PARAM(info),
                             0),
    SD_BUS_VTABLE_END};

}  // namespace

// The null slot leaves the registration to the bus connection, which drops it when it is freed.
// Serve calls this before it requests the bus name, so a client that finds the name also finds the
// object.
int AddComponentObject(DaemonContext& context) {
    return sd_bus_add_object_vtable(context.bus, nullptr, kObjectPath, kComponentInterface, kVtable,
                                    &context);
}

}  // namespace revovu::daemon
