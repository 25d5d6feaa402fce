// revovu send: one message through the outbox of a component started for it. The command
// waits for the outcome, so the message is never left behind in a process that ends.
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "command.h"
#include "daemon_client.h"
#include "host_session.h"
#include "json_style.h"
#include "ole_time.h"
#include "platform/host_text.h"
#include "revovu/revovu.h"
#include "send_failure.h"
#include "send_reports.h"
#include "text_travel.h"

namespace revovu::cli {
namespace {

using json_style::json;

// One set of options for both uses of the command: sending a message, and asking with status and
// id about one sent earlier. Setup binds the fields to the command line, and Run reads them once
// parsing is done.
struct SendOptions {
    std::string service;
    std::string destination;
    std::string at = "now";
    bool flash = false;
    bool hex = false;
    bool report = false;
    int reportTimeout = 600;  // seconds to wait for the reports once the message is sent
    bool asJson = false;
    // Empty means that no text argument was given and stdin is read. An argument of "" is a
    // present but empty text, and stdin is then left alone.
    std::optional<std::string> text;
    int32_t id = 0;       // with status: the message asked about
    bool status = false;  // the stored outcome of a message queued through the daemon
};

std::string TextFromStdin() {
    std::string text(std::istreambuf_iterator<char>(std::cin), {});
    // Just one line end is removed, the one that echo or an editor adds: "hi\n\n" becomes "hi\n".
    // The two-character form is tested first, since otherwise its carriage return would stay in
    // the message.
    if (text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    } else if (text.ends_with('\n')) {
        text.pop_back();
    }
    InternalText(text, "stdin");  // refused before a device is opened, as an argument would be
    return text;
}

// Two digits make one byte, so "4a6" fails on its length and "4g" on its digit. An empty text
// passes, as it holds no incomplete pair.
bool IsEvenHex(const std::string& text) {
    return text.size() % 2 == 0 &&
           text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// A report is a delivery notification too: a service may put its text before such messages.
int32_t OptionBits(const SendOptions& o) {
    return (o.report ? REVOVU_OPTION_NOTIFICATION | REVOVU_OPTION_STATUS_REPORT : 0) |
           (o.flash ? REVOVU_OPTION_FLASH : 0) | (o.hex ? REVOVU_OPTION_HEX : 0);
}

// Why PVMessageSend refused the message, and the exit status that goes with it.
std::pair<std::string, int> Refusal(int32_t status, const SendOptions& o) {
    // Serves both the daemon path and the direct one, so a refusal reads the same either way. Only
    // a malformed destination or field gives status 2; the other refusals give 1.
    switch (status) {
        case REVOVU_MALFORMED:
            return {
                "the destination \"" + o.destination + "\" gives no number, or a field holds \"|\"",
                2};
        case REVOVU_TEXT_TOO_LONG:
            return {"the text is too long for the service \"" + o.service +
                        "\": it does not split it (one message holds 160 septets, 70 UCS2 "
                        "units or 280 hexadecimal digits), or it needs more parts than \"Max "
                        "Parts\" allows",
                    1};
        case REVOVU_NO_SUCH_SERVICE:
            // An empty service name asked for the default service, so the message then says that
            // no default exists rather than quoting an empty name.
            return {o.service.empty() ? "no service was named and there is no default service "
                                        "(revovu service default NAME)"
                                      : "no service named \"" + o.service + "\"",
                    1};
        default:
            return {"the outbox did not take the message (status " + std::to_string(status) + ")",
                    1};
    }
}

// Who refused a failed message: the device with an error number, or the library before it
// reached the device.
json RefusedBy(const SentOutcome& outcome) {
    if (outcome.status == 1) {
        return nullptr;
    }
    // Tested before the sign of the result, so that the library's own refusal is not credited to
    // the device. A result of 0 reaches the last line and gives null, because no device took the
    // message.
    if (outcome.protocolResult == REVOVU_PROTOCOL_REFUSED) {
        return "library";
    }
    return outcome.protocolResult > 0 ? json("device") : json(nullptr);
}

// Writes the outcome to stdout, as one JSON object or as text, while progress and warnings go to
// stderr. Without reports, the JSON object has no "reports" and "delivered" keys at all; an
// unknown travel gives a null coding.
void Print(const SendOptions& o, const SentOutcome& outcome, bool stopped,
           const std::optional<TextTravel>& travel, const PartReports* reports = nullptr) {
    const bool sent = outcome.status == 1;
    if (o.asJson) {
        json object = {{"id", outcome.id},
                       {"destination", o.destination},
                       {"status", sent ? "sent" : "failed"},
                       {"parts", outcome.parts},
                       {"coding", travel ? json(CodingName(*travel)) : json(nullptr)},
                       {"tries", outcome.tries},
                       {"error", outcome.protocolResult > 0 && !sent ? json(outcome.protocolResult)
                                                                     : json(nullptr)},
                       {"refused_by", RefusedBy(outcome)},
                       {"info", json_style::TextOrNull(outcome.info)}};
        if (reports != nullptr) {
            object["reports"] = reports->AsJson(outcome.id, outcome.parts);
            object["delivered"] = reports->AllDelivered(outcome.id, outcome.parts);
        }
        json_style::PrintJson(object);
        return;
    }
    const std::string parts =
        outcome.parts == 1 ? "1 part" : std::to_string(outcome.parts) + " parts";
    // Success is looked at before stopped, so a message whose last part still went out after an
    // interruption is shown as sent.
    if (sent) {
        std::cout << "message " << outcome.id << " to " << o.destination << " sent (" << parts
                  << ")\n";
        if (reports != nullptr) {
            reports->Print(outcome.id, outcome.parts);
        }
        return;
    }
    if (stopped) {
        std::cout << "message " << outcome.id << " to " << o.destination
                  << " failed: interrupted after " << parts << " went out\n";
        return;
    }
    // Nothing was tried when no usable port was there to try it.
    std::cout << "message " << outcome.id << " to " << o.destination << " failed: "
              << (outcome.protocolResult == 0 ? std::string("no device took it")
                                              : SendFailureReason(outcome.protocolResult))
              << " (" << parts << ", " << outcome.tries << " tries of the last part)\n";
}

// Tells on stderr how the text will travel, and adds a warning with the command that changes the
// service when BlankWarning has one to give.
void TellTravel(const TextTravel& travel) {
    std::cerr << "revovu: " << DescribeTravel(travel) << "\n";
    const auto warning = BlankWarning(
        travel, "revovu service edit \"" + travel.service + "\" --alphabet auto sends them");
    if (warning) {
        std::cerr << "revovu: warning: " << InternalToHost(*warning) << "\n";
    }
}

void ShowProgress(int32_t part, int32_t parts, bool sent) {
    // A single part that was sent stays silent, since the outcome line says the same. A refused
    // part is shown even when it is the only one, and part 2 of 3 reads "part 2/3 sent".
    if (parts > 1 || !sent) {
        std::cerr << "part " << part << "/" << parts << (sent ? " sent" : " refused") << "\n";
    }
}

// Through the daemon, which keeps the message in its store before it answers: an interrupted
// wait leaves the message queued there.
void SendThroughDaemon(DaemonClient& daemon, const SendOptions& o, const std::string& text,
                       double when) {
    int32_t id = 0;
    const int32_t status = daemon.Send(o.service, o.destination, when, OptionBits(o), text, id);
    // A refused message has no outcome to wait for, so the command ends here with the reason.
    if (status != REVOVU_OK) {
        const auto [reason, exitStatus] = Refusal(status, o);
        std::cerr << "revovu: " << reason << "\n";
        ExitWith(exitStatus);
        return;
    }
    // No outcome means that the wait ended first. The message still belongs to the daemon, so the
    // user gets the command that asks for it later, and status 1 because success is not known.
    const std::optional<SentOutcome> outcome = daemon.WaitForOutcome(id);
    if (!outcome) {
        std::cerr << "revovu: message " << id << " stays queued in the daemon (revovu send --id "
                  << id << " --status)\n";
        ExitWith(1);
        return;
    }
    Print(o, *outcome, false, std::nullopt);  // the daemon splits by its own settings
    ExitWith(outcome->status == 1 ? 0 : 1);
}

// Reports the device stores are found by the inbox spooler: at once where the device announces
// them, else at its next poll.
void WaitForReports(HostSession& session, const SendOptions& o, const SentOutcome& outcome,
                    const PartReports& reports) {
    // The inbox spooler is started only now, once the message is sent and there is something to
    // look for.
    session.RunSpooler(REVOVU_SPOOLER_INBOX);
    if (!o.asJson) {
        std::cerr << "revovu: waiting for the delivery report"
                  << (outcome.parts == 1 ? "" : "s of " + std::to_string(outcome.parts) + " parts")
                  << " (at most " << o.reportTimeout << " s)\n";
    }
    // The result of the wait is not used. Whether all reports came or the time ran out, the caller
    // prints what has arrived and takes the exit status from AllDelivered.
    session.WaitUntil([&] { return reports.Complete(outcome.id, outcome.parts); },
                      std::chrono::seconds(o.reportTimeout));
}

void ShowStoredOutcome(const SendOptions& o) {
    std::unique_ptr<DaemonClient> daemon = DaemonClient::Find(true);
    if (!daemon) {
        std::cerr << "revovu: --status asks the daemon, and no daemon runs\n";
        ExitWith(1);
        return;
    }
    // Looks up the state the daemon stored and does not wait for it to change.
    const std::optional<StoredOutcome> stored = daemon->OutcomeOf(o.id);
    if (!stored) {
        std::cerr << "revovu: the daemon holds no message " << o.id << "\n";
        ExitWith(1);
        return;
    }
    if (o.asJson) {
        json_style::PrintJson(
            {{"id", o.id},
             {"status", stored->state},
             {"parts", stored->outcome.parts},
             {"error", stored->outcome.protocolResult > 0 ? json(stored->outcome.protocolResult)
                                                          : json(nullptr)}});
    } else {
        std::cout << "message " << o.id << ": " << stored->state << "\n";
    }
    // A queued message gives 0 as well, so the exit status alone does not prove that it was sent;
    // a script has to read the state for that.
    ExitWith(stored->state == "sent" || stored->state == "queued" ? 0 : 1);
}

// Checks the input first, then gives the message to a running daemon, or else sends it from this
// process with a session of its own. A status query takes neither path and needs no destination.
void Run(SendOptions& o) {
    if (o.status) {
        ShowStoredOutcome(o);
        return;
    }
    if (o.destination.empty()) {
        UsageError("--to: a destination is needed");
    }
    const std::optional<double> when = ParseSendTime(o.at);
    if (!when) {
        UsageError("--at: \"" + o.at + "\" is no time (now, +10m, HH:MM, YYYY-MM-DD HH:MM[:SS])");
    }
    // Stdin is read only after the destination and time have been accepted, so a mistake there is
    // reported without waiting for input.
    const std::string text = o.text ? *o.text : TextFromStdin();
    if (o.hex && !IsEvenHex(text)) {
        UsageError("--hex: the text must be pairs of hexadecimal digits");
    }
    // A running daemon owns the devices, so this process opens none of its own. The reports would
    // have to arrive here, which is why --report is refused before anything is queued.
    if (std::unique_ptr<DaemonClient> daemon = DaemonClient::Find(o.asJson)) {
        if (o.report) {
            std::cerr << "revovu: --report waits for the delivery reports in this process, and "
                         "the daemon owns the devices: stop the daemon, or send without "
                         "--report\n";
            ExitWith(1);
            return;
        }
        SendThroughDaemon(*daemon, o, text, *when);
        return;
    }

    // Worked out ahead of sending but shown only after the message was accepted. When it is empty,
    // nothing is said about it and the JSON coding is null.
    const std::optional<TextTravel> travel =
        TravelOfMessage(o.service, o.destination, OptionBits(o), InternalText(text));

    // The outcome may come before PVMessageSend has given the identifier back; this process
    // sends no other message.
    std::optional<SentOutcome> outcome;
    PartReports reports;
    // The callbacks hold references to outcome and reports, so both must be declared above the
    // session: locals are destroyed in reverse order, and the session thus ends before the
    // variables it writes to.
    HostSession session(
        {.sent = [&](const SentOutcome& sent) { outcome = sent; },
         .received = nullptr,
         .progress =
             [&](int32_t, int32_t part, int32_t parts, bool sent) {
                 if (!o.asJson) {
                     ShowProgress(part, parts, sent);
                 }
             },
         .report = o.report ? std::function<bool(const DeliveryNote&)>(
                                  [&](const DeliveryNote& note) { return reports.Take(note); })
                            : nullptr});
    for (const std::string& report : session.startReports()) {
        std::cerr << "revovu: " << report << "\n";
    }
    // Done before PVMessageSend, so that without a usable device no message is left waiting in the
    // outbox.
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
    if (travel && !o.asJson) {
        TellTravel(*travel);
    }
    bool stopped = false;
    // There is no time limit here, because --at may lie hours ahead. A false result is treated as
    // an interruption by the user.
    if (!session.WaitUntil([&] { return outcome.has_value(); })) {
        int32_t removed = 0;
        PVIMessageDelete(id, &removed);
        // A removed message had not been started, so nothing went out and no outcome will follow.
        // With a count of 0 the message is already on its way, and the code below has to wait for
        // its end.
        if (removed > 0) {
            std::cerr << "revovu: interrupted: message " << id
                      << " was taken out of the outbox unsent\n";
            ExitWith(1);
            return;
        }
        std::cerr << "revovu: interrupted while message " << id
                  << " is being sent; it stops after the part on the line\n";
        // Pausing comes before the second wait: it keeps further parts from going out, while the
        // part already on the line may finish. Of a message with 3 parts, the first may thus have
        // reached the recipient.
        session.PauseSpooler(REVOVU_SPOOLER_OUTBOX);
        stopped = true;
        session.WaitAfterSignal([&] { return outcome.has_value(); });
    }
    // Even the wait after the signal can end without an outcome. Print needs one, so the command
    // ends with status 1 and no outcome line.
    if (!outcome) {
        ExitWith(1);
        return;
    }
    // Reports are waited for only when the whole message went out and the user did not interrupt.
    // Otherwise the outcome is printed without them, even if --report was given.
    if (o.report && outcome->status == 1 && !stopped) {
        WaitForReports(session, o, *outcome, reports);
        Print(o, *outcome, false, travel, &reports);
        // With --report, being sent is not enough for status 0: every part must be delivered, so a
        // report still missing at the time limit gives 1.
        ExitWith(reports.AllDelivered(outcome->id, outcome->parts) ? 0 : 1);
        return;
    }
    Print(o, *outcome, stopped, travel);
    ExitWith(outcome->status == 1 ? 0 : 1);
}

void Setup(CLI::App& app) {
    // Static because CLI11 fills it and runs the callback after Setup has returned. Options not
    // given keep the defaults of SendOptions, such as "now" and 600 seconds.
    static SendOptions options;
    static std::string text;
    auto* send = app.add_subcommand(
        "send", "Send a message and wait for its outcome (exit 0 sent, 1 failed)");
    // Not marked as required, since --status works without a destination; Run checks for it when a
    // message is to be sent.
    send->add_option("--to", options.destination,
                     "Destination number; COUNTRY;AREA;NUMBER is made +COUNTRYAREANUMBER");
    send->add_option("--service", options.service,
                     "Service profile to send with (default: the default service)");
    send->add_option("--at", options.at,
                     "Send time: now, +30s, +10m, +2h, +1d, HH:MM (today), "
                     "YYYY-MM-DD HH:MM[:SS]; the command waits until then");
    send->add_flag("--flash", options.flash, "Send as a flash message (shown, not stored)");
    send->add_flag("--hex", options.hex, "The text is 8-bit data written as hexadecimal digits");
    send->add_flag("--report", options.report,
                   "Ask for a delivery report of every part and wait for them; exit 0 only "
                   "when every part was delivered (a service may put its notification text "
                   "before such messages)");
    // CLI11 refuses values outside 1 to 604800 seconds, which is seven days, so the wait always
    // has an end and is never zero.
    send->add_option("--report-timeout", options.reportTimeout,
                     "With --report: seconds to wait for the reports once the message is sent")
        ->check(CLI::Range(1, 7 * 24 * 3600))
        ->capture_default_str();
    send->add_flag("--json", options.asJson, "Print the outcome as one JSON object");
    send->add_option("--id", options.id, "With --status: the message identifier");
    send->add_flag("--status", options.status,
                   "Print the stored outcome of message --id, queued through the daemon");
    // The argument goes into a plain string, which cannot tell a missing text from an empty one.
    // The option pointer is kept so that the callback can count how often it was given.
    auto* textOption =
        send->add_option("text", text, "The message text (UTF-8); read from stdin when missing");
    send->callback([textOption] {
        // The count is 1 even for an argument of "", so options.text is then set and Run does not
        // turn to stdin.
        if (textOption->count() > 0) {
            options.text = text;
        }
        Run(options);
    });
}

// Built during static initialization; it passes Setup on under the name "send".
CommandRegistration registration("send", Setup);

}  // namespace
}  // namespace revovu::cli
