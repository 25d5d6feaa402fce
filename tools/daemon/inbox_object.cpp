// org.revovu.Inbox1: the messages the daemon received and keeps, listed, fetched and deleted
// by their store identifier.
#include "bus_names.h"
#include "bus_text.h"
#include "daemon_context.h"
#include "revovu/revovu.h"

namespace revovu::daemon {
namespace {

// Both the array elements of List and the tail of Fetch's reply use this order, so a change here
// must also reach AppendMessage and the signatures in kVtable.
constexpr const char* kMessageFields = "xssdxss";  // id, from, to, time, Unix time, text, info

Store& TheStore(void* userdata) {
    return *static_cast<DaemonContext*>(userdata)->store;
}

// The texts go through BusText because a D-Bus string must be UTF-8; the temporaries last until
// the append, which copies them, has returned.
int AppendMessage(sd_bus_message* reply, const Incoming& m) {
    return sd_bus_message_append(reply, kMessageFields, m.id, BusText(m.originator).c_str(),
                                 BusText(m.recipient).c_str(), m.timeStamp, UnixTime(m.timeStamp),
                                 BusText(m.text).c_str(), BusText(m.info).c_str());
}

// Once a step fails, r stays negative and the later steps are skipped, yet the reply is still
// released; sd-bus turns a negative return into an error reply for the caller. An empty store
// gives an empty array.
int List(sd_bus_message* call, void* userdata, sd_bus_error*) {
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) {
        r = sd_bus_message_open_container(reply, 'a', "(xssdxss)");
    }
    for (const Incoming& m : TheStore(userdata).ListIncoming()) {
        if (r >= 0) {
            r = sd_bus_message_open_container(reply, 'r', kMessageFields);
        }
        if (r >= 0) {
            r = AppendMessage(reply, m);
        }
        if (r >= 0) {
            r = sd_bus_message_close_container(reply);
        }
    }
    if (r >= 0) {
        r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) {
        // The null bus means the one the reply is already attached to.
        r = sd_bus_send(nullptr, reply, nullptr);
    }
    sd_bus_message_unref(reply);
    return r;
}

// Status 0 and the message, or -1 and empty fields for an identifier the store does not hold.
int Fetch(sd_bus_message* call, void* userdata, sd_bus_error*) {
    int64_t id = 0;
    int r = sd_bus_message_read(call, "x", &id);
    if (r < 0) {
        return r;
    }
    const std::optional<Incoming> found = TheStore(userdata).FetchIncoming(id);
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) {
        r = sd_bus_message_append(reply, "i", found ? REVOVU_OK : REVOVU_FAILED);
    }
    if (r >= 0) {
        // The signature has no optional part, so a miss still fills each field and gives back the
        // identifier asked for.
        r = AppendMessage(reply, found ? *found : Incoming{id, "", "", 0, "", "", ""});
    }
    if (r >= 0) {
        r = sd_bus_send(nullptr, reply, nullptr);
    }
    sd_bus_message_unref(reply);
    return r;
}

int Delete(sd_bus_message* call, void* userdata, sd_bus_error*) {
    int64_t id = 0;
    int r = sd_bus_message_read(call, "x", &id);
    if (r < 0) {
        return r;
    }
    const bool deleted = TheStore(userdata).DeleteIncoming(id);
    return sd_bus_reply_method_return(call, "i", deleted ? REVOVU_OK : REVOVU_FAILED);
}

constexpr uint64_t kMethod = SD_BUS_VTABLE_UNPRIVILEGED;  // the bus policy decides who calls

// sd-bus keeps a pointer to this table instead of a copy, so it has to have static storage; the
// signatures must match what the handlers read and append.
const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD_WITH_NAMES("List", "", , "a(xssdxss)", SD_BUS_PARAM(messages), List, kMethod),
    SD_BUS_METHOD_WITH_NAMES("Fetch", "x", SD_BUS_PARAM(id), "ixssdxss",
                             SD_BUS_PARAM(status) SD_BUS_PARAM(id) SD_BUS_PARAM(originator)
                                 SD_BUS_PARAM(recipient) SD_BUS_PARAM(timeStamp) SD_BUS_PARAM(
                                     timeStampUnixTime) SD_BUS_PARAM(text) SD_BUS_PARAM(info),
                             Fetch, kMethod),
    SD_BUS_METHOD_WITH_NAMES("Delete", "x", SD_BUS_PARAM(id), "i", SD_BUS_PARAM(status), Delete,
                             kMethod),
    SD_BUS_VTABLE_END};

}  // namespace

// The context comes back to the handlers as userdata, so it must outlive the registration; with no
// slot asked for, the object stays until the bus connection is freed.
int AddInboxObject(DaemonContext& context) {
    return sd_bus_add_object_vtable(context.bus, nullptr, kObjectPath, kInboxInterface, kVtable,
                                    &context);
}

}  // namespace revovu::daemon
