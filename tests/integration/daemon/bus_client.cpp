/*
 * Makes blocking method calls to the daemon over sd-bus and records the signals it sends. Every
 * client method goes through Call, which turns a failure into a null reply, and the method then
 * returns the defaults it started with. Strings read from a reply belong to that reply, so they
 * are copied before it is released. The recorder has its own connection, served by its own thread,
 * which appends to a list under a mutex while WaitFor searches that list from the test's thread.
 * Create the recorder before triggering the signal it should catch.
 */
#include "bus_client.h"

#include <stdexcept>

#include "bus_names.h"

namespace revovu::test {
namespace {

using daemon::kBusName;
using daemon::kComponentInterface;
using daemon::kInboxInterface;
using daemon::kObjectPath;
using nlohmann::json;

// Each step runs only if the one before succeeded, so r holds the first error at the end. The
// caller owns the returned connection.
sd_bus* Connect(const std::string& address) {
    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0) {
        r = sd_bus_set_address(bus, address.c_str());
    }
    if (r >= 0) {
        // Makes sd-bus introduce itself with the Hello call that a message bus requires before it
        // passes on other traffic.
        r = sd_bus_set_bus_client(bus, 1);
    }
    if (r >= 0) {
        r = sd_bus_start(bus);
    }
    // If sd_bus_new itself failed, bus is still null, which sd_bus_unref accepts.
    if (r < 0) {
        sd_bus_unref(bus);
        throw std::runtime_error("cannot connect to " + address);
    }
    return bus;
}

// The reply, or null with the error's name in error.
template <typename... Args>
sd_bus_message* Call(sd_bus* bus, const char* interface, const char* member, std::string* error,
                     const char* types, Args... args) {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // The letters in types must match args one for one, since sd-bus reads them as C varargs and
    // cannot check their sizes.
    if (sd_bus_call_method(bus, kBusName, kObjectPath, interface, member, &e, &reply, types,
                           args...) < 0) {
        if (error != nullptr) {
            *error = e.name != nullptr ? e.name : "failed";
        }
        reply = nullptr;
    }
    // Frees the error's name, so it comes after the copy into the caller's string. A non-null
    // reply is the caller's to unref.
    sd_bus_error_free(&e);
    return reply;
}

}  // namespace

BusClient::BusClient(const std::string& address) : bus_(Connect(address)) {}

BusClient::~BusClient() {
    sd_bus_flush_close_unref(bus_);
}

SendReply BusClient::MessageSend(const std::string& destination, const std::string& text,
                                 double sendTime, const std::string& service) {
    SendReply result;
    // The signature wants eight values: four strings, a double, an int, a string and an int. The
    // caller chooses the service, destination, time and text; the rest are sent empty or zero.
    sd_bus_message* reply =
        Call(bus_, kComponentInterface, "MessageSend", &result.error, "ssssdisi", service.c_str(),
             "", destination.c_str(), "", sendTime, 0, text.c_str(), 0);
    if (reply != nullptr) {
        sd_bus_message_read(reply, "ii", &result.status, &result.id);
        sd_bus_message_unref(reply);
    }
    return result;
}

StoredOutcome BusClient::MessageGetOutcome(int32_t id) {
    StoredOutcome result;
    sd_bus_message* reply = Call(bus_, kComponentInterface, "MessageGetOutcome", nullptr, "i", id);
    if (reply != nullptr) {
        const char* state = nullptr;
        const char* info = nullptr;
        int32_t protocolResult = 0, tries = 0;
        double time = 0;
        int64_t unixTime = 0;
        // Fields can only be read in the order of the signature, so all nine are taken although
        // four are kept.
        sd_bus_message_read(reply, "isiiiidxs", &result.status, &state, &result.sendStatus,
                            &protocolResult, &result.parts, &tries, &time, &unixTime, &info);
        // The pointer stays null if reading stopped before the string, and it dies with the reply,
        // hence the copy here.
        result.state = state != nullptr ? state : "";
        sd_bus_message_unref(reply);
    }
    return result;
}

std::pair<int32_t, std::vector<std::string>> BusClient::Names(const char* member) {
    std::pair<int32_t, std::vector<std::string>> result{-99, {}};
    sd_bus_message* reply = Call(bus_, kComponentInterface, member, nullptr, "");
    if (reply != nullptr) {
        sd_bus_message_read(reply, "i", &result.first);
        // The status comes before the array and must be read first. Inside the container each read
        // yields one name and returns 0 at the end, so a reply of 0 and ["Sms"] becomes {0,
        // {"Sms"}}.
        sd_bus_message_enter_container(reply, 'a', "s");
        const char* name = nullptr;
        while (sd_bus_message_read(reply, "s", &name) > 0) {
            result.second.emplace_back(name);
        }
        sd_bus_message_unref(reply);
    }
    return result;
}

int32_t BusClient::OutboxCount() {
    int32_t status = 0, state = 0, type = 0, count = -99;
    sd_bus_message* reply = Call(bus_, kComponentInterface, "SpoolerGetStatus", nullptr, "i", 2);
    if (reply != nullptr) {
        sd_bus_message_read(reply, "iiii", &status, &state, &type, &count);
        sd_bus_message_unref(reply);
    }
    return count;
}

std::vector<StoredIncoming> BusClient::InboxList() {
    std::vector<StoredIncoming> messages;
    // This reply has no status of its own, so a failed call and an empty inbox both come back as
    // an empty list.
    sd_bus_message* reply = Call(bus_, kInboxInterface, "List", nullptr, "");
    if (reply == nullptr) {
        return messages;
    }
    sd_bus_message_enter_container(reply, 'a', "(xssdxss)");
    StoredIncoming m;
    const char *from, *to, *text, *info;
    double stamp = 0;
    // m is reused for every row: the numbers are read straight into it and the strings replaced,
    // then push_back stores a copy. The recipient, stamp and info are read just to get past them.
    while (sd_bus_message_read(reply, "(xssdxss)", &m.id, &from, &to, &stamp, &m.unixTime, &text,
                               &info) > 0) {
        m.originator = from;
        m.text = text;
        messages.push_back(m);
    }
    sd_bus_message_unref(reply);
    return messages;
}

int32_t BusClient::InboxDelete(int64_t id) {
    int32_t status = -99;
    sd_bus_message* reply = Call(bus_, kInboxInterface, "Delete", nullptr, "x", id);
    if (reply != nullptr) {
        sd_bus_message_read(reply, "i", &status);
        sd_bus_message_unref(reply);
    }
    return status;
}

SignalRecorder::SignalRecorder(const std::string& address) : bus_(Connect(address)) {
    const std::string match = std::string("type='signal',interface='") + kComponentInterface +
                              "',path='" + kObjectPath + "'";
    if (sd_bus_add_match(bus_, nullptr, match.c_str(), OnSignal, this) < 0) {
        // The destructor does not run when a constructor throws, so the connection is released
        // here.
        sd_bus_unref(bus_);
        throw std::runtime_error("cannot subscribe");
    }
    // Started last, once the match is in place. From here until the join the connection belongs to
    // this thread, because sd-bus connections must not be used from two threads at once.
    thread_ = std::thread([this] { Run(); });
}

SignalRecorder::~SignalRecorder() {
    // The order matters: set the flag, wait for Run to see it, which takes about one 50 ms wait,
    // and only then close the connection the thread was using.
    ending_ = true;
    thread_.join();
    sd_bus_flush_close_unref(bus_);
}

// Called by sd_bus_process on the recorder's thread. A signal with no branch below is still
// recorded, with its member name alone.
int SignalRecorder::OnSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<SignalRecorder*>(userdata);
    const std::string member = sd_bus_message_get_member(m);
    json signal{{"member", member}};
    if (member == "MessageSent") {
        int32_t id, type, status, result, parts, tries, duration;
        const char *workstation, *info;
        double time;
        int64_t unixTime;
        sd_bus_message_read(m, "iisiiiiidxs", &id, &type, &workstation, &status, &result, &parts,
                            &tries, &duration, &time, &unixTime, &info);
        signal.update({{"id", id}, {"status", status}, {"parts", parts}, {"unix_time", unixTime}});
    } else if (member == "MessageIncoming") {
        int64_t storeId, unixTime;
        int32_t type;
        const char *from, *to, *text, *info;
        double stamp;
        sd_bus_message_read(m, "xissdxss", &storeId, &type, &from, &to, &stamp, &unixTime, &text,
                            &info);
        signal.update({{"store_id", storeId}, {"from", from}, {"text", text}});
    } else if (member == "MessageInfo") {
        int32_t status;
        const char *info, *workstation;
        sd_bus_message_read(m, "iss", &status, &info, &workstation);
        signal.update({{"status", status}, {"info", info}});
    }
    {
        // The lock ends before notify_all, so a woken WaitFor does not run straight into a held
        // mutex.
        std::lock_guard lock(self->mutex_);
        self->signals_.push_back(std::move(signal));
    }
    self->changed_.notify_all();
    return 0;
}

void SignalRecorder::Run() {
    while (!ending_) {
        // A positive result means something was handled and more may be queued, so it goes on
        // without waiting. The wait below is in microseconds, 50 ms, and bounds how late ending_
        // is noticed.
        if (sd_bus_process(bus_, nullptr) > 0) {
            continue;
        }
        sd_bus_wait(bus_, 50 * 1000);
    }
}

std::optional<json> SignalRecorder::WaitFor(const std::string& member,
                                            const std::function<bool(const json&)>& match,
                                            std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    std::optional<json> found;
    // Searches from the oldest signal, so one that arrived before the call is found too. Nothing
    // is removed, and the same signal can satisfy several calls. match runs with the mutex held
    // and must not call WaitFor on this recorder. A timeout gives an empty result.
    changed_.wait_for(lock, timeout, [&] {
        for (const json& signal : signals_) {
            if (signal["member"] == member && match(signal)) {
                found = signal;
                return true;
            }
        }
        return false;
    });
    return found;
}

}  // namespace revovu::test
