// What the revovu device commands share: the port they open (with its stored settings when
// it is configured), the checks before a command, and how a failed operation is reported.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "device/port.h"

namespace revovu::cli {

struct DeviceOptions {
    std::string port;
    int32_t baud = 0;  // 0: the stored or default rate
};

// A failed operation (exit status 1) or bad usage found late (2): its one-line reason (host
// text) goes to stderr.
class DeviceFailure : public std::runtime_error {
  public:
    explicit DeviceFailure(const std::string& reason, int status = 1)
        : std::runtime_error(reason), status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

// Runs a command body; a DeviceFailure ends it with its reason and exit status, after the
// port has been closed.
void RunDeviceCommand(const std::function<void()>& body);

// The message, followed by what failed in Linux terms (the call and its error) when the
// line's last open or setting failed.
std::string WithLineFailure(const std::string& message, const CPort& port);

// Opens the line and checks that the device answers. A port configured in the registry brings
// its line settings, init lines, service centre and stored PIN.
std::unique_ptr<CPort> OpenDevice(const DeviceOptions& options);
// Fails unless the SIM is unlocked (a device that names no state is let through).
void RequireUnlocked(CPort& port, const DeviceOptions& options);
// Fails when the state says the SIM needs its PUK.
void RefuseBlocked(int pinState);
// The start-up sequence the SMS commands need: message format, init lines, service centre.
void InitializeDevice(CPort& port);

// "READY", "SIM PIN", ...; "unknown" for kPinUnknown.
std::string PinStateName(int state);

// A line about long work, on stderr when a person watches it.
void Progress(const std::string& hostText);

// Device text (internal) for the terminal or JSON.
std::string ToHost(std::string_view internal);

// Reads a PIN from the terminal without echo, or the first line of stdin when that is no
// terminal. Nothing to read is bad usage (DeviceFailure with status 2).
std::string ReadPin(const std::string& prompt);

// The phonebook subcommands of revovu device.
void AddPhonebookCommands(CLI::App& device, const DeviceOptions& options);
// revovu device scan, the one device command that looks for lines instead of opening one.
void AddScanCommand(CLI::App& device, const DeviceOptions& options);

}  // namespace revovu::cli
