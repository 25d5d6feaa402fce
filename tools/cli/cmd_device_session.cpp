/*
 * Takes a device command from its options to a port that answers, and turns failures into a
 * message and an exit status. A command body runs inside RunDeviceCommand, gets its port from
 * OpenDevice and can then have the PIN state checked or the start-up sequence run. The checking
 * helpers throw DeviceFailure instead of returning a status, so a body that gets past one may rely
 * on its condition. The port belongs to the body, which passes it to the helpers by reference.
 */
#include "cmd_device_session.h"

#include <unistd.h>

#include <iostream>

#include "command.h"
#include "platform/host_text.h"
#include "platform/registry.h"
#include "platform/timing.h"

namespace revovu::cli {

// Only DeviceFailure is handled; any other exception passes through to the caller.
void RunDeviceCommand(const std::function<void()>& body) {
    try {
        body();
    } catch (const DeviceFailure& failure) {
        std::cerr << "revovu: " << failure.what() << "\n";
        ExitWith(failure.status());
    }
}

std::string WithLineFailure(const std::string& message, const CPort& port) {
    const std::string why = port.LastLineFailure().Text();
    return why.empty() ? message : message + ": " + why;
}

namespace {

bool IsConfigured(const std::string& port) {
    // The name is checked first because it becomes part of a registry path. An invalid name simply
    // counts as not configured.
    return CPort::IsValidPortName(port) &&
           reg::Key::Open(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + port);
}

}  // namespace

std::unique_ptr<CPort> OpenDevice(const DeviceOptions& options) {
    auto port = std::make_unique<CPort>(options.port);
    if (IsConfigured(options.port)) {
        port->LoadSettings(false);
        port->SetPortName(options.port);  // the line asked for, whatever "Port" says
    }
    if (!port->Connect()) {
        throw DeviceFailure(WithLineFailure("cannot open " + options.port, *port));
    }
    // Comes after the stored settings and the connect, so a rate given on the command line wins
    // over the stored one; 0 leaves the line as it is.
    if (options.baud > 0 && !port->SetupConnection(options.baud, -1, -1, -1)) {
        throw DeviceFailure(WithLineFailure(
            "the line " + options.port + " does not take " + std::to_string(options.baud) + " baud",
            *port));
    }
    // An open line does not prove that a device is behind it, so one must answer before the port
    // is handed out.
    if (!port->Probe()) {
        throw DeviceFailure("no answer from the device on " + options.port);
    }
    return port;
}

void RequireUnlocked(CPort& port, const DeviceOptions& options) {
    int state = port.GetPinState();
    if (state == kPinSimPin || state == kPinPhoneSimPin) {
        throw DeviceFailure("the SIM is locked (" + PinStateName(state) +
                            "): run revovu device --port " + options.port + " enter-pin");
    }
    // The PUK states get their own message, since the enter-pin advice above is meant for a SIM
    // that waits for its PIN.
    RefuseBlocked(state);
}

void RefuseBlocked(int pinState) {
    if (pinState == kPinSimPuk || pinState == kPinPhoneSimPuk) {
        throw DeviceFailure("the SIM is blocked (" + PinStateName(pinState) +
                            "): it needs its PUK");
    }
}

void InitializeDevice(CPort& port) {
    if (!port.Initialize()) {
        throw DeviceFailure("the device on " + port.GetPortName() +
                            " did not take its start-up commands");
    }
}

std::string PinStateName(int state) {
    switch (state) {
        case kPinReady:
            return "READY";
        case kPinSimPin:
            return "SIM PIN";
        case kPinSimPuk:
            return "SIM PUK";
        case kPinPhoneSimPin:
            return "PH-SIM PIN";
        case kPinPhoneSimPuk:
            return "PH-SIM PUK";
        default:
            return "unknown";
    }
}

void Progress(const std::string& hostText) {
    if (isatty(STDERR_FILENO)) {
        std::cerr << hostText << "\n";
    }
}

std::string ToHost(std::string_view internal) {
    return InternalToHost(internal);
}

}  // namespace revovu::cli
