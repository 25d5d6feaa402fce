// revovu send: one message through the outbox of a component started for it. The command
// waits for the outcome, so the message is never left behind in a process that ends.
#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "command.h"
#include "host_session.h"
#include "ole_time.h"
#include "revovu/revovu.h"

namespace revovu::cli {
namespace {

using nlohmann::json;

struct SendOptions {
    std::string service;
    std::string destination;
    std::string at = "now";
    bool flash = false;
    bool hex = false;
    bool report = false;
    bool asJson = false;
    std::optional<std::string> text;
};

std::string TextFromStdin() {
    std::string text(std::istreambuf_iterator<char>(std::cin), {});
    if (text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    } else if (text.ends_with('\n')) {
        text.pop_back();
    }
    InternalText(text, "stdin");  // refused before a device is opened, as an argument would be
    return text;
}

bool IsEvenHex(const std::string& text) {
    return text.size() % 2 == 0 &&
           text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

int32_t OptionBits(const SendOptions& o) {
    return (o.report ? REVOVU_OPTION_NOTIFICATION : 0) | (o.flash ? REVOVU_OPTION_FLASH : 0) |
           (o.hex ? REVOVU_OPTION_HEX : 0);
}

// Why PVMessageSend refused the message, and the exit status that goes with it.
std::pair<std::string, int> Refusal(int32_t status, const SendOptions& o) {
    switch (status) {
        case REVOVU_MALFORMED:
            return {
                "the destination \"" + o.destination + "\" gives no number, or a field holds \"|\"",
                2};
        case REVOVU_TEXT_TOO_LONG:
            return {"the text is too long for the service \"" + o.service +
                        "\", which does not split it (at most 160 characters, or 280 "
                        "hexadecimal digits)",
                    1};
        case REVOVU_NO_SUCH_SERVICE:
            return {o.service.empty() ? "no service was named and there is no default service "
                                        "(revovu service default NAME)"
                                      : "no service named \"" + o.service + "\"",
                    1};
        default:
            return {"the outbox did not take the message (status " + std::to_string(status) + ")",
                    1};
    }
}

void Print(const SendOptions& o, const SentOutcome& outcome, bool stopped) {
    const bool sent = outcome.status == 1;
    if (o.asJson) {
        std::cout << json{{"id", outcome.id},
                          {"destination", o.destination},
                          {"status", sent ? "sent" : "failed"},
                          {"parts", outcome.parts},
                          {"tries", outcome.tries},
                          {"error", outcome.protocolResult > 0 && !sent
                                        ? json(outcome.protocolResult)
                                        : json(nullptr)},
                          {"info", outcome.info}}
                  << "\n";
        return;
    }
    const std::string parts =
        outcome.parts == 1 ? "1 part" : std::to_string(outcome.parts) + " parts";
    if (sent) {
        std::cout << "message " << outcome.id << " to " << o.destination << " sent (" << parts
                  << ")\n";
        return;
    }
    if (stopped) {
        std::cout << "message " << outcome.id << " to " << o.destination
                  << " failed: interrupted after " << parts << " went out\n";
        return;
    }
    std::cout << "message " << outcome.id << " to " << o.destination << " failed: "
              << (outcome.protocolResult > 0
                      ? "device error " + std::to_string(outcome.protocolResult)
                      : std::string("no device took it"))
              << " (" << parts << ", " << outcome.tries << " tries of the last part)\n";
}

void ShowProgress(int32_t part, int32_t parts, bool sent) {
    if (parts > 1 || !sent) {
        std::cerr << "part " << part << "/" << parts << (sent ? " sent" : " refused") << "\n";
    }
}

void Run(SendOptions& o) {
    if (o.destination.empty()) {
        UsageError("--to: a destination is needed");
    }
    const std::optional<double> when = ParseSendTime(o.at);
    if (!when) {
        UsageError("--at: \"" + o.at + "\" is no time (now, +10m, HH:MM, YYYY-MM-DD HH:MM[:SS])");
    }
    const std::string text = o.text ? *o.text : TextFromStdin();
    if (o.hex && !IsEvenHex(text)) {
        UsageError("--hex: the text must be pairs of hexadecimal digits");
    }

    // The outcome may come before PVMessageSend has given the identifier back; this process
    // sends no other message.
    std::optional<SentOutcome> outcome;
    HostSession session({.sent = [&](const SentOutcome& sent) { outcome = sent; },
                         .received = nullptr,
                         .progress =
                             [&](int32_t, int32_t part, int32_t parts, bool sent) {
                                 if (!o.asJson) {
                                     ShowProgress(part, parts, sent);
                                 }
                             }});
    for (const std::string& report : session.startReports()) {
        std::cerr << "revovu: " << report << "\n";
    }
    if (!session.RunSpooler(REVOVU_SPOOLER_OUTBOX)) {
        std::cerr << "revovu: no device can send: the message was not queued\n";
        ExitWith(1);
        return;
    }
    int32_t id = 0;  // the outbox hands one out
    const int32_t status = PVMessageSend(&id, o.service.c_str(), "", o.destination.c_str(), "",
                                         *when, OptionBits(o), text.c_str());
    if (status != REVOVU_OK) {
        const auto [reason, exitStatus] = Refusal(status, o);
        std::cerr << "revovu: " << reason << "\n";
        ExitWith(exitStatus);
        return;
    }
    bool stopped = false;
    if (!session.WaitUntil([&] { return outcome.has_value(); })) {
        int32_t removed = 0;
        PVIMessageDelete(id, &removed);
        if (removed > 0) {
            std::cerr << "revovu: interrupted: message " << id
                      << " was taken out of the outbox unsent\n";
            ExitWith(1);
            return;
        }
        std::cerr << "revovu: interrupted while message " << id
                  << " is being sent; it stops after the part on the line\n";
        session.PauseSpooler(REVOVU_SPOOLER_OUTBOX);
        stopped = true;
        session.WaitAfterSignal([&] { return outcome.has_value(); });
    }
    if (!outcome) {
        ExitWith(1);
        return;
    }
    Print(o, *outcome, stopped);
    ExitWith(outcome->status == 1 ? 0 : 1);
}

void Setup(CLI::App& app) {
    static SendOptions options;
    static std::string text;
    auto* send = app.add_subcommand(
        "send", "Send a message and wait for its outcome (exit 0 sent, 1 failed)");
    send->add_option("--to", options.destination,
                     "Destination number; COUNTRY;AREA;NUMBER is made +COUNTRYAREANUMBER")
        ->required();
    send->add_option("--service", options.service,
                     "Service profile to send with (default: the default service)");
    send->add_option("--at", options.at,
                     "Send time: now, +30s, +10m, +2h, +1d, HH:MM (today), "
                     "YYYY-MM-DD HH:MM[:SS]; the command waits until then");
    send->add_flag("--flash", options.flash, "Send as a flash message (shown, not stored)");
    send->add_flag("--hex", options.hex, "The text is 8-bit data written as hexadecimal digits");
    send->add_flag("--report", options.report,
                   "Ask for a delivery notification (a service may put its text before such "
                   "messages)");
    send->add_flag("--json", options.asJson, "Print the outcome as one JSON object");
    auto* textOption =
        send->add_option("text", text, "The message text (UTF-8); read from stdin when missing");
    send->callback([textOption] {
        if (textOption->count() > 0) {
            options.text = text;
        }
        Run(options);
    });
}

CommandRegistration registration("send", Setup);

}  // namespace
}  // namespace revovu::cli
