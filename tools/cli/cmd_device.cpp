// revovu device: one port, without the spoolers: what the device is, its SIM, sending one
// message, the messages it stores, and its phonebook (cmd_device_phonebook.cpp).
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "cmd_device_session.h"
#include "command.h"
#include "device/at_parse.h"
#include "json_style.h"
#include "send_failure.h"

namespace revovu::cli {
namespace {

using json_style::json;
using json_style::PrintJson;

// Carries out one action on one modem and prints the result as text or, for some commands, JSON.
// Setup binds the command line to static option structs; a subcommand's callback runs its function
// inside RunDeviceCommand, and that function opens the port with OpenDevice and reports trouble by
// throwing DeviceFailure. Sending and listing prepare the device in the same order:
// RequireUnlocked, InitializeDevice, then the message mode. Text is kept in the internal form
// while it travels to and from the port and is converted at the edges, by InternalText on the way
// in and ToHost on the way out.
constexpr size_t kMostCharacters = 160;           // one message part of 7-bit text (GSM 03.38)
constexpr int kShortestPin = 4, kLongestPin = 8;  // GSM 02.17

json TextOrNull(const std::string& internal) {
    return json_style::TextOrNull(ToHost(internal));
}

// Any value other than the two known formats, a negative one included, gives "unknown".
std::string FormatName(int32_t format) {
    return format == kFormatPdu ? "pdu" : format == kFormatText ? "text" : "unknown";
}

// PDU mode carries every character of the GSM alphabet exactly; text mode passes the text in
// whatever character set the device has. False when the device keeps its text mode.
bool PreferPdu(CPort& port) {
    return port.SetMessageFormat(kFormatPdu) == 1;
}

// Queries everything first and prints afterwards, so the output is not begun until the last answer
// is in. An item the device does not give appears as null in JSON and as "unknown" in the text
// form, and does not fail the command.
void ShowInfo(const DeviceOptions& options, bool asJson) {
    auto port = OpenDevice(options);
    std::string manufacturer = port->GetManufacturer();
    std::string model = port->GetModel();
    std::string revision = port->GetRevision();
    std::string imei = port->GetSerialNumber();
    std::string imsi = port->GetSubscriberId();
    std::string network = port->GetOperator();
    int32_t signal = port->GetSignalQuality();
    std::string centre = port->GetSMSC();
    int pinState = port->GetPinState();
    int32_t format = port->GetMessageFormat();
    std::string characterSet = port->GetCharacterSet();
    if (asJson) {
        // The json(...) wrappers give both branches of each conditional the same type. The signal
        // is passed on as the bare number here, so 99 stays 99 without the remark that the text
        // form adds.
        PrintJson({{"port", options.port},
                   {"manufacturer", TextOrNull(manufacturer)},
                   {"model", TextOrNull(model)},
                   {"revision", TextOrNull(revision)},
                   {"imei", TextOrNull(imei)},
                   {"imsi", TextOrNull(imsi)},
                   {"operator", TextOrNull(network)},
                   {"signal", signal < 0 ? json(nullptr) : json(signal)},
                   {"service_centre", TextOrNull(centre)},
                   {"pin_state", PinStateName(pinState)},
                   {"message_format", format < 0 ? json(nullptr) : json(FormatName(format))},
                   {"character_set", TextOrNull(characterSet)}});
        return;
    }
    auto shown = [](const std::string& internal) {
        return internal.empty() ? std::string("unknown") : ToHost(internal);
    };
    // The signal has three cases: a negative value prints "unknown", 99 prints as not detectable,
    // and a value such as 17 prints "17 of 31".
    std::cout << "port:           " << options.port << "\n"
              << "manufacturer:   " << shown(manufacturer) << "\n"
              << "model:          " << shown(model) << "\n"
              << "revision:       " << shown(revision) << "\n"
              << "IMEI:           " << shown(imei) << "\n"
              << "IMSI:           " << shown(imsi) << "\n"
              << "operator:       " << shown(network) << "\n"
              << "signal:         "
              << (signal < 0     ? std::string("unknown")
                  : signal == 99 ? std::string("99 (not detectable)")
                                 : std::to_string(signal) + " of 31")
              << "\n"
              << "service centre: " << shown(centre) << "\n"
              << "PIN state:      " << PinStateName(pinState) << "\n"
              << "message format: " << FormatName(format) << "\n"
              << "character set:  " << shown(characterSet) << "\n";
}

void ShowPinState(const DeviceOptions& options) {
    auto port = OpenDevice(options);
    int state = port->GetPinState();
    // Here an unknown state is a failure, unlike in ShowInfo, because the state is the only thing
    // asked for.
    if (state == kPinUnknown) {
        throw DeviceFailure("the device on " + options.port + " did not name its PIN state");
    }
    std::cout << PinStateName(state) << "\n";
}

// Asks for the PIN only when the SIM is waiting for one: a ready SIM ends the command at once, and
// RefuseBlocked sees the state before the prompt appears.
void EnterPin(const DeviceOptions& options) {
    auto port = OpenDevice(options);
    int state = port->GetPinState();
    if (state == kPinReady) {
        std::cout << "the SIM needs no PIN\n";
        return;
    }
    RefuseBlocked(state);
    std::string pin = ReadPin("PIN for " + options.port + ": ");
    // Checked before anything goes to the SIM, which counts wrong attempts and locks itself after
    // a few, so a slip of the keyboard costs none. "12a4" has four characters but only three
    // digits, so the sizes differ and it is refused.
    if (pin.size() < kShortestPin || pin.size() > kLongestPin ||
        at::DigitsOnly(pin).size() != pin.size()) {
        throw DeviceFailure("a PIN is 4 to 8 digits", 2);
    }
    // Has to come before EnterPin, whose command depends on it.
    port->ApplyModelQuirks();  // some models take the PIN only without quotes
    if (!port->EnterPin(pin)) {
        throw DeviceFailure("the device refused the PIN");
    }
    // A person typed it: a stored PIN the SIM refused may be tried again at the next start.
    if (port->GetPinRefused() && !port->ForgetPinRefusal()) {
        // Only a warning, since the SIM has already accepted the PIN by now.
        std::cerr << "revovu: warning: the stored PIN stays marked as refused: the registry did "
                     "not take the change\n";
    }
    std::cout << "PIN accepted\n";
}

struct SendOptions {
    std::string to;
    std::string text;
    bool flash = false;
    bool pdu = false;
    bool textMode = false;
};

// Number and text are checked before the port is opened, so a typing error is reported without
// touching the device.
void SendOne(const DeviceOptions& options, const SendOptions& send) {
    // An input that is no number gives an empty optional, and an empty input could give an empty
    // string; both are refused.
    std::optional<std::string> to = at::TypedNumber(send.to);
    if (!to || to->empty()) {
        throw DeviceFailure("a number holds only digits, * and #, with + in front: " + send.to, 2);
    }
    std::string text = InternalText(send.text);
    // The length is that of the converted text: 160 characters pass, 161 are refused.
    if (text.empty() || text.size() > kMostCharacters) {
        throw DeviceFailure(
            "a message holds 1 to 160 characters; longer texts go through the "
            "outbox, which splits them",
            2);
    }
    auto port = OpenDevice(options);
    RequireUnlocked(*port, options);
    InitializeDevice(*port);
    // Without --text-mode, PDU mode is tried in any case, and a refusal matters only if --pdu or
    // --flash asked for it; otherwise the message goes out in the mode the device keeps. PreferPdu
    // must stay on the left of the &&: it switches the mode, and behind the option test it would
    // not run for a plain send.
    if (send.textMode) {
        if (!port->SetMessageFormat(kFormatText)) {
            throw DeviceFailure("the device on " + options.port + " does not take text mode");
        }
    } else if (!PreferPdu(*port) && (send.pdu || send.flash)) {
        throw DeviceFailure("the device on " + options.port + " does not take PDU mode");
    }
    // Both start at -1, so a failure for which SendMessage sets no code reaches SendFailureReason
    // as -1.
    int32_t reference = -1;
    int32_t errorCode = -1;
    if (!port->SendMessage(*to, text, &reference, &errorCode, SubmitForm{.flash = send.flash})) {
        throw DeviceFailure("the message was not sent: " + SendFailureReason(errorCode));
    }
    std::cout << "sent to " << *to << ", reference " << reference << "\n";
}

std::string StatusName(int32_t status) {
    switch (status) {
        case kStatusReceivedUnread:
            return "unread";
        case kStatusReceivedRead:
            return "read";
        case kStatusStoredUnsent:
            return "unsent";
        case kStatusStoredSent:
            return "sent";
        default:
            return "other";
    }
}

// "2024-05-01 12:30:00 +02:00": the zone comes in quarter hours.
std::string TimeText(const StoredMessage& message) {
    std::string time = message.timeStamp.Format("%Y-%m-%d %H:%M:%S");
    // A time stamp that formats to nothing is returned without a zone, so no lone offset is
    // printed.
    if (time.empty()) {
        return time;
    }
    // The sign is taken off first and printed separately, because / and % on a negative number
    // would give negative hours and minutes. For -14 quarters this makes 14 / 4 = 3 hours and 14 %
    // 4 * 15 = 30 minutes, printed as " -03:30".
    int32_t quarters = message.timeZone < 0 ? -message.timeZone : message.timeZone;
    char zone[16];
    std::snprintf(zone, sizeof zone, " %c%02d:%02d", message.timeZone < 0 ? '-' : '+', quarters / 4,
                  quarters % 4 * 15);
    return time + zone;
}

struct ListOptions {
    bool json = false;
    bool pdu = false;
    bool textMode = false;
};

void ListMessages(const DeviceOptions& options, const ListOptions& list) {
    auto port = OpenDevice(options);
    RequireUnlocked(*port, options);
    InitializeDevice(*port);
    // Without either option the mode is left as InitializeDevice set it up. The two options
    // exclude each other in Setup, so testing pdu alone is enough to choose.
    if (list.pdu || list.textMode) {
        int32_t format = list.pdu ? kFormatPdu : kFormatText;
        if (!port->SetMessageFormat(format)) {
            throw DeviceFailure("the device on " + options.port + " does not take " +
                                FormatName(format) + " mode");
        }
    }
    bool asJson = list.json;
    Progress("Listing the messages stored on " + options.port + " ...");
    // Fills the list that MessageList gives out below, so it has to run first.
    port->ListMessages();
    // Starts as an array so that a device without messages prints [] and not null.
    json records = json::array();
    for (const StoredMessage& message : port->MessageList()) {
        if (asJson) {
            records.push_back(
                {{"index", message.index},
                 {"status", StatusName(message.status)},
                 {"from", ToHost(message.originator)},
                 {"time", json_style::TimeWithZone(message.timeStamp, message.timeZone)},
                 {"text", ToHost(message.text)},
                 {"eight_bit", message.eightBit != 0},
                 {"service_centre", TextOrNull(message.serviceCentre)}});
            continue;
        }
        std::cout << message.index << "  " << StatusName(message.status) << "  "
                  << ToHost(message.originator) << "  " << TimeText(message) << "\n  "
                  << ToHost(message.text) << "\n";
    }
    if (asJson) {
        PrintJson(records);
    } else if (port->MessageList().empty()) {
        std::cout << "no messages\n";
    }
}

// Needs an unlocked SIM, but neither InitializeDevice nor a message mode, since the message is
// addressed by its index alone.
void DeleteMessage(const DeviceOptions& options, int32_t index) {
    auto port = OpenDevice(options);
    RequireUnlocked(*port, options);
    if (!port->DeleteMessage(index)) {
        throw DeviceFailure("the device did not delete message " + std::to_string(index));
    }
    std::cout << "deleted message " << index << "\n";
}

void Setup(CLI::App& app) {
    // Static, like the other option variables in this function, because the parser fills them
    // after Setup has returned and the callbacks use them without capturing.
    static DeviceOptions options;
    auto* device = app.add_subcommand("device", "Talk to one modem or phone, without the spoolers");
    device->require_subcommand(1);
    // Lets --port and --baud also stand after the subcommand, as in "device info --port X". CLI11
    // subcommands inherit this setting when they are created, so it has to be set before the first
    // of them is added.
    device->fallthrough();
    auto* portOption = device->add_option(
        "--port", options.port, "The device path, such as /dev/serial/by-id/... (all but scan)");
    device->add_option("--baud", options.baud, "Line speed (default: the port's stored rate)")
        ->check(CLI::PositiveNumber);

    static bool infoJson = false;
    auto* info = device->add_subcommand(
        "info",
        "Manufacturer, model, revision, IMEI, IMSI, operator, signal, service centre, PIN "
        "state and formats");
    info->add_flag("--json", infoJson, "Print one JSON object");
    // The inner lambda is the work; RunDeviceCommand around it is where a DeviceFailure thrown by
    // that work ends up.
    info->callback([] { RunDeviceCommand([] { ShowInfo(options, infoJson); }); });

    device->add_subcommand("pin-state", "The SIM's lock state: READY, SIM PIN, SIM PUK, ...")
        ->callback([] { RunDeviceCommand([] { ShowPinState(options); }); });

    device
        ->add_subcommand("enter-pin",
                         "Unlock the SIM; the PIN is read from the terminal (no echo) or stdin")
        ->callback([] { RunDeviceCommand([] { EnterPin(options); }); });

    static SendOptions send;
    auto* sendCommand = device->add_subcommand("send", "Send one message of up to 160 characters");
    sendCommand->add_option("--to", send.to, "Destination number")->required();
    sendCommand->add_option("--text", send.text, "Message text")->required();
    sendCommand->add_flag("--flash", send.flash, "Shown at once, not stored (PDU mode)");
    auto* pdu =
        sendCommand->add_flag("--pdu", send.pdu, "Send in PDU mode (the default where it works)");
    auto* textMode = sendCommand->add_flag("--text-mode", send.textMode, "Send in text mode");
    pdu->excludes(textMode);
    // A flash message needs PDU mode, so it cannot be combined with text mode. get_option throws
    // for an unknown name, so --flash must have been added before this line.
    textMode->excludes(sendCommand->get_option("--flash"));
    sendCommand->callback([] { RunDeviceCommand([] { SendOne(options, send); }); });

    static ListOptions listing;
    auto* list = device->add_subcommand("list", "The messages stored on the device");
    list->add_flag("--json", listing.json, "Print a JSON array");
    list->add_flag("--pdu", listing.pdu, "Read in PDU mode (every GSM character exactly)")
        ->excludes(list->add_flag("--text-mode", listing.textMode,
                                  "Read in text mode (default: the mode the device takes first)"));
    list->callback([] { RunDeviceCommand([] { ListMessages(options, listing); }); });

    static int32_t deleteIndex = 0;
    auto* remove = device->add_subcommand("delete", "Delete one stored message");
    remove->add_option("INDEX", deleteIndex, "Its index, as list shows it")->required();
    remove->callback([] { RunDeviceCommand([] { DeleteMessage(options, deleteIndex); }); });

    // The order of these last steps decides who needs --port. The phonebook commands are added
    // before the loop and so require it; scan comes after the loop and does without. A new command
    // that talks to a port has to be added above the loop.
    AddPhonebookCommands(*device, options);
    // With a filter, get_subcommands returns the defined subcommands that pass it; without one it
    // would return only those already parsed, and there are none yet.
    for (CLI::App* command : device->get_subcommands([](CLI::App*) { return true; })) {
        command->needs(portOption);
    }
    AddScanCommand(*device, options);
}

CommandRegistration registration("device", Setup);

}  // namespace
}  // namespace revovu::cli
