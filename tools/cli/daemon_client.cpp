/*
 * Talks to the daemon over sd-bus for the commands that would otherwise host the library. Find
 * opens the bus and hands out a client only when the daemon's name has an owner; the constructor
 * then subscribes to the daemon's signals before a request can be sent. Requests are blocking
 * method calls whose replies are copied into plain structs, while signals are queued in outcomes_
 * and arrived_ by OnSignal whenever RunUntil processes the bus. WaitForOutcome and Watch are loops
 * over those queues, and SIGINT or SIGTERM ends them through one process-wide flag.
 */
#include "daemon_client.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "bus_names.h"
#include "revovu/revovu.h"

namespace revovu::cli {
namespace {

using daemon::kBusName;
using daemon::kComponentInterface;
using daemon::kInboxInterface;
using daemon::kObjectPath;

// 0.2 seconds. It bounds how long a signal goes unnoticed when it lands after RunUntil has tested
// the flag but before the wait begins.
constexpr uint64_t kWaitSliceUsec = 200 * 1000;

// Never cleared: after the first signal, each later RunUntil gives up at once unless its condition
// already holds.
std::atomic<bool> g_interrupted{false};

extern "C" void OnDaemonClientSignal(int) {
    g_interrupted = true;
}

void CatchInterrupts() {
    // The flags stay zero, so SA_RESTART is off and a blocking wait is cut short by the signal
    // instead of being resumed.
    struct sigaction action {};
    action.sa_handler = OnDaemonClientSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Returns a negative errno on failure, as sd-bus does. The bus may already be allocated by then,
// so the caller must unref it in either case; shown names the chosen bus for messages.
int Open(sd_bus** bus, std::string& shown) {
    const char* address = getenv("REVOVU_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
        shown = "the system bus";
        return sd_bus_open_system(bus);
    }
    if (std::string(address) == "session") {
        shown = "the session bus";
        return sd_bus_open_user(bus);
    }
    shown = std::string("the bus at ") + address;
    int r = sd_bus_new(bus);
    if (r >= 0) {
        r = sd_bus_set_address(*bus, address);
    }
    if (r >= 0) {
        // A connection to a plain address is peer to peer by default. This makes it say Hello to a
        // bus daemon, without which neither NameHasOwner nor signal matches would work.
        r = sd_bus_set_bus_client(*bus, 1);
    }
    return r >= 0 ? sd_bus_start(*bus) : r;
}

// Asks the bus itself rather than calling the daemon, so the test cannot start the daemon by
// activation. A failed call leaves owned at 0 and counts as no daemon.
bool HasOwner(sd_bus* bus) {
    sd_bus_message* reply = nullptr;
    // An int, not a bool: sd-bus writes four bytes for type "b".
    int owned = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s",
                           kBusName) >= 0) {
        sd_bus_message_read(reply, "b", &owned);
    }
    sd_bus_message_unref(reply);
    return owned != 0;
}

// Copies a string that belongs to a message, which must happen before the message is released;
// null becomes empty text.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

std::unique_ptr<DaemonClient> DaemonClient::Find(bool quiet) {
    sd_bus* bus = nullptr;
    std::string shown;
    const char* off = getenv("REVOVU_NO_DAEMON");
    // Only the exact value "1" turns the daemon off; "0" or an empty value leaves it wanted.
    const bool wanted = off == nullptr || std::string(off) != "1";
    if (wanted && Open(&bus, shown) >= 0 && HasOwner(bus)) {
        if (!quiet) {
            std::cerr << "revovu: through the daemon on " << shown << "\n";
        }
        // The client takes over the bus reference, so this path must not reach the unref below.
        return std::unique_ptr<DaemonClient>(new DaemonClient(bus));
    }
    // Covers a bus that was never opened (null, which sd-bus accepts), one that failed half-way
    // and one without a daemon.
    sd_bus_unref(bus);
    if (!quiet && isatty(STDERR_FILENO)) {
        std::cerr << "revovu: no daemon runs: this command hosts the library itself\n";
    }
    return nullptr;
}

DaemonClient::DaemonClient(sd_bus* bus) : bus_(bus) {
    CatchInterrupts();
    const std::string match = std::string("type='signal',sender='") + kBusName + "',interface='" +
                              kComponentInterface + "'";
    // Without a slot the match lives as long as the bus. It keeps a bare pointer to this object,
    // which is one reason the client cannot be copied.
    sd_bus_add_match(bus_, nullptr, match.c_str(), OnSignal, this);
}

DaemonClient::~DaemonClient() {
    sd_bus_flush_close_unref(bus_);
}

// Runs from sd_bus_process. The read formats must match the daemon's signatures exactly; a signal
// that does not fit is dropped. Returning 0 lets other handlers see the message too.
int DaemonClient::OnSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<DaemonClient*>(userdata);
    if (sd_bus_message_is_signal(m, kComponentInterface, "MessageSent")) {
        SentOutcome o;
        int32_t type = 0, duration = 0;
        int64_t unixTime = 0;
        const char *workstation = nullptr, *info = nullptr;
        if (sd_bus_message_read(m, "iisiiiiidxs", &o.id, &type, &workstation, &o.status,
                                &o.protocolResult, &o.parts, &o.tries, &duration, &o.time,
                                &unixTime, &info) >= 0) {
            o.info = Text(info);
            self->outcomes_.push_back(o);
        }
    } else if (sd_bus_message_is_signal(m, kComponentInterface, "MessageIncoming")) {
        StoredMessage s;
        int32_t type = 0;
        int64_t unixTime = 0;
        const char *from = nullptr, *to = nullptr, *text = nullptr, *info = nullptr;
        if (sd_bus_message_read(m, "xissdxss", &s.id, &type, &from, &to, &s.message.timeStamp,
                                &unixTime, &text, &info) >= 0) {
            // The right side is built in full before it is assigned, so the time stamp read
            // straight into s.message survives.
            s.message = {Text(from), Text(to), s.message.timeStamp, Text(text), Text(info)};
            self->arrived_.push_back(s);
        }
    }
    return 0;
}

// Tests done() before touching the bus, so a result that is already queued is returned even after
// an interrupt.
bool DaemonClient::RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (g_interrupted) {
            return false;
        }
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            return false;
        }
        // 0 from sd_bus_process means nothing was pending, and only then is it right to sleep.
        // After a positive result the loop goes round at once, so done() sees each message's
        // effect and a backlog is not delayed.
        if (r == 0 && sd_bus_wait(bus_, kWaitSliceUsec) < 0) {
            return false;
        }
    }
    return true;
}

int32_t DaemonClient::Send(const std::string& service, const std::string& destination,
                           double sendTime, int32_t options, const std::string& text, int32_t& id) {
    // When the call fails, status stays REVOVU_FAILED and id keeps the caller's value, so id means
    // something only after a good status.
    sd_bus_message* reply = nullptr;
    int32_t status = REVOVU_FAILED;
    if (sd_bus_call_method(bus_, kBusName, kObjectPath, kComponentInterface, "MessageSend", nullptr,
                           &reply, "ssssdisi", service.c_str(), "", destination.c_str(), "",
                           sendTime, options, text.c_str(), 0) >= 0) {
        sd_bus_message_read(reply, "ii", &status, &id);
    }
    sd_bus_message_unref(reply);
    return status;
}

std::optional<SentOutcome> DaemonClient::WaitForOutcome(int32_t id) {
    std::optional<SentOutcome> found;
    // The outcome may overtake the reply to Send. sd-bus holds signals that arrive during a
    // blocking call until the next sd_bus_process, so it is found here all the same.
    RunUntil([&] {
        for (const SentOutcome& o : outcomes_) {
            if (o.id == id) {
                found = o;
            }
        }
        return found.has_value();
    });
    return found;
}

std::optional<StoredOutcome> DaemonClient::OutcomeOf(int32_t id) {
    sd_bus_message* reply = nullptr;
    std::optional<StoredOutcome> result;
    if (sd_bus_call_method(bus_, kBusName, kObjectPath, kComponentInterface, "MessageGetOutcome",
                           nullptr, &reply, "i", id) >= 0) {
        StoredOutcome s;
        // Two statuses come back: this one tells whether the lookup worked, s.outcome.status how
        // the message itself fared. A message that failed to send still gives a result here.
        int32_t status = REVOVU_FAILED;
        int64_t unixTime = 0;
        const char *state = nullptr, *info = nullptr;
        if (sd_bus_message_read(reply, "isiiiidxs", &status, &state, &s.outcome.status,
                                &s.outcome.protocolResult, &s.outcome.parts, &s.outcome.tries,
                                &s.outcome.time, &unixTime, &info) >= 0 &&
            status == REVOVU_OK) {
            s.state = Text(state);
            s.outcome.id = id;
            s.outcome.info = Text(info);
            result = s;
        }
    }
    sd_bus_message_unref(reply);
    return result;
}

// A failed call gives an empty list, the same as an empty inbox.
std::vector<StoredMessage> DaemonClient::Inbox() {
    std::vector<StoredMessage> messages;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus_, kBusName, kObjectPath, kInboxInterface, "List", nullptr, &reply,
                           "") >= 0 &&
        sd_bus_message_enter_container(reply, 'a', "(xssdxss)") >= 0) {
        StoredMessage s;
        int64_t unixTime = 0;
        const char *from = nullptr, *to = nullptr, *text = nullptr, *info = nullptr;
        // Returns above 0 for each struct and 0 at the end of the array. The strings point into
        // reply, so they are copied before it is released.
        while (sd_bus_message_read(reply, "(xssdxss)", &s.id, &from, &to, &s.message.timeStamp,
                                   &unixTime, &text, &info) > 0) {
            s.message = {Text(from), Text(to), s.message.timeStamp, Text(text), Text(info)};
            messages.push_back(s);
        }
    }
    sd_bus_message_unref(reply);
    return messages;
}

bool DaemonClient::DeleteStored(int64_t id) {
    sd_bus_message* reply = nullptr;
    int32_t status = REVOVU_FAILED;
    if (sd_bus_call_method(bus_, kBusName, kObjectPath, kInboxInterface, "Delete", nullptr, &reply,
                           "x", id) >= 0) {
        sd_bus_message_read(reply, "i", &status);
    }
    sd_bus_message_unref(reply);
    return status == REVOVU_OK;
}

bool DaemonClient::Watch(const std::function<void(const StoredMessage&)>& onMessage) {
    RunUntil([&] {
        // Takes the whole queue out before calling onMessage, so the vector being walked is not
        // the one OnSignal appends to.
        for (const StoredMessage& s : std::exchange(arrived_, {})) {
            onMessage(s);
        }
        // Never done: the loop ends only by a signal or a bus error, and the flag tells the two
        // apart.
        return false;
    });
    return g_interrupted.load();
}

std::vector<std::string> DaemonClient::Names(const char* member) {
    std::vector<std::string> names;
    sd_bus_message* reply = nullptr;
    int32_t status = REVOVU_FAILED;
    if (sd_bus_call_method(bus_, kBusName, kObjectPath, kComponentInterface, member, nullptr,
                           &reply, "") >= 0 &&
        sd_bus_message_read(reply, "i", &status) >= 0 &&
        sd_bus_message_enter_container(reply, 'a', "s") >= 0) {
        const char* name = nullptr;
        while (sd_bus_message_read(reply, "s", &name) > 0) {
            names.emplace_back(name);
        }
    }
    sd_bus_message_unref(reply);
    return names;
}

std::string DaemonClient::ServiceProps(const std::string& name) {
    sd_bus_message* reply = nullptr;
    int32_t status = REVOVU_FAILED, type = 0;
    const char* props = nullptr;
    std::string result;
    if (sd_bus_call_method(bus_, kBusName, kObjectPath, kComponentInterface, "ServiceGetProps",
                           nullptr, &reply, "s", name.c_str()) >= 0 &&
        sd_bus_message_read(reply, "iis", &status, &type, &props) >= 0 && status == REVOVU_OK) {
        result = Text(props);
    }
    sd_bus_message_unref(reply);
    return result;
}

ConfigValue DaemonClient::Config(const std::string& name) {
    sd_bus_message* reply = nullptr;
    int32_t status = REVOVU_FAILED;
    int hasText = 0, hasNumber = 0;
    const char* text = nullptr;
    uint32_t number = 0;
    ConfigValue value;
    if (sd_bus_call_method(bus_, kBusName, kObjectPath, kComponentInterface, "ConfigGetValue",
                           nullptr, &reply, "s", name.c_str()) >= 0 &&
        sd_bus_message_read(reply, "ibsbu", &status, &hasText, &text, &hasNumber, &number) >= 0 &&
        status == REVOVU_OK) {
        // The flags keep an empty value apart from a missing one: hasText with "" gives an
        // optional holding an empty string, while a cleared flag leaves it unset.
        if (hasText) {
            value.text = Text(text);
        }
        if (hasNumber) {
            value.number = number;
        }
    }
    sd_bus_message_unref(reply);
    return value;
}

}  // namespace revovu::cli
