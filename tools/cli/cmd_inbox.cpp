// revovu inbox: the messages the devices hold, handed over by the library's received callback
// and deleted from the device once printed (unless --keep); with --watch every message as it
// arrives, until SIGINT or SIGTERM.
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "command.h"
#include "daemon_client.h"
#include "host_session.h"
#include "json_style.h"
#include "ole_time.h"
#include "revovu/revovu.h"

namespace revovu::cli {
namespace {

struct InboxOptions {
    bool watch = false;
    bool keep = false;
    bool asJson = false;
};

// Printed before the library may delete it; a message that could not be written (a closed
// pipe, a full disk) stays on the device.
bool PrintMessage(const Received& message, const InboxOptions& o) {
    if (o.asJson) {
        json_style::PrintJson({{"from", json_style::TextOrNull(message.originator)},
                               {"to", json_style::TextOrNull(message.recipient)},
                               {"time", json_style::LocalTime(message.timeStamp)},
                               {"text", message.text},
                               {"info", json_style::TextOrNull(message.info)}});
    } else {
        std::cout << "From " << (message.originator.empty() ? "(unknown)" : message.originator)
                  << " at " << ShownTime(message.timeStamp) << "\n"
                  << message.text << "\n\n";
    }
    std::cout.flush();
    return std::cout.good() && !o.keep;
}

// The daemon's store instead of the devices: what it kept, then (--watch) what it receives;
// a printed message leaves the store unless --keep.
void RunThroughDaemon(DaemonClient& daemon, const InboxOptions& o) {
    int printed = 0;
    std::set<int64_t> seen;  // one kept before the watch began may be announced as well
    const auto print = [&](const StoredMessage& stored) {
        if (!seen.insert(stored.id).second) {
            return;
        }
        ++printed;
        if (PrintMessage(stored.message, o)) {
            daemon.DeleteStored(stored.id);
        }
    };
    for (const StoredMessage& stored : daemon.Inbox()) {
        print(stored);
    }
    if (!o.watch) {
        if (!o.asJson) {
            std::cerr << printed << (printed == 1 ? " message" : " messages") << "\n";
        }
        ExitWith(std::cout.good() ? 0 : 1);
        return;
    }
    if (!o.asJson) {
        std::cerr << "watching for messages; Ctrl-C ends\n";
    }
    if (!daemon.Watch(print)) {
        std::cerr << "revovu: the daemon went away\n";
        ExitWith(1);
    }
}

void Run(const InboxOptions& o) {
    if (std::unique_ptr<DaemonClient> daemon = DaemonClient::Find(o.asJson)) {
        RunThroughDaemon(*daemon, o);
        return;
    }
    int received = 0;
    HostSession session({.sent = nullptr,
                         .received =
                             [&](const Received& message) {
                                 ++received;
                                 return PrintMessage(message, o);
                             },
                         .progress = nullptr});
    for (const std::string& report : session.startReports()) {
        std::cerr << "revovu: " << report << "\n";
    }
    if (session.noDevice()) {
        ExitWith(1);
        return;
    }
    if (!o.watch) {
        // The spooler's own poll could hand a kept message over a second time meanwhile.
        session.PauseSpooler(REVOVU_SPOOLER_INBOX);
        int32_t deleted = 0;
        PVXInboxPollNow(&deleted);
        if (!o.asJson) {
            std::cerr << received << (received == 1 ? " message" : " messages");
            if (received > 0) {
                std::cerr << ", " << deleted << " deleted from the device";
            }
            std::cerr << "\n";
        }
        ExitWith(std::cout.good() ? 0 : 1);
        return;
    }
    PVXInboxPollNow(nullptr);
    if (!session.RunSpooler(REVOVU_SPOOLER_INBOX)) {
        std::cerr << "revovu: the inbox spooler cannot run\n";
        ExitWith(1);
        return;
    }
    if (!o.asJson) {
        std::cerr << "watching for messages; Ctrl-C ends\n";
    }
    session.WaitUntil([] { return false; });
}

void Setup(CLI::App& app) {
    static InboxOptions options;
    auto* inbox =
        app.add_subcommand("inbox", "Print the received messages and delete them from the devices");
    inbox->add_flag("--watch", options.watch,
                    "Print every message as it arrives (polled at the inbox interval, or pushed "
                    "by the device) until SIGINT or SIGTERM");
    inbox->add_flag("--keep", options.keep, "Leave the messages on the devices");
    inbox->add_flag("--json", options.asJson, "Print one JSON object a line per message");
    inbox->callback([] { Run(options); });
}

CommandRegistration registration("inbox", Setup);

}  // namespace
}  // namespace revovu::cli
