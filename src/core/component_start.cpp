// Start and stop: settings, ports, spooler threads; and bringing a port up with its PIN.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "core/component.h"
#include "core/info_text.h"
#include "device/gsm_device.h"
#include "device/port.h"
#include "platform/registry.h"
#include "platform/secret_text.h"
#include "platform/string_table.h"
#include "platform/timing.h"
#include "platform/ui_toolkit.h"

namespace revovu {
namespace {

const TimingConstant kAfterPinEntered{"After PIN Entered", 2000};

constexpr unsigned kSomeDevicesFailed = 136;
constexpr unsigned kPinCheckFailed = 140;
constexpr unsigned kEnterPinPrompt = 141;
constexpr unsigned kEnterPukPrompt = 142;
constexpr unsigned kNoDevices = 144;
constexpr unsigned kWrongPin = 145;
constexpr unsigned kWrongPuk = 146;
constexpr unsigned kStoredPinRefusedText = 153;
constexpr unsigned kCannotOpenPort = 154;  // "The port "%s" cannot be opened: "

constexpr int32_t kComponentStatus = 2;

void ShowError(unsigned entry) {
    ui::CurrentToolkit()->MessageBox(LoadString(entry), ui::Buttons::Ok, ui::Icon::Error, "");
}

// True when the SIM took the stored PIN. The host hears of one it refused, now or at an earlier
// start, since the port then waits for a typed PIN.
bool EnterStoredPin(CComponent& component, const std::string& portName) {
    const int result = component.ports().EnterStoredPin(portName);
    if (result == kStoredPinRefused) {
        component.OnInfo(kComponentStatus, FormatEntry(kStoredPinRefusedText, portName), "");
    }
    return result == kStoredPinAccepted;
}

// The SIM took what the person typed: the PIN is kept with the save choice for later starts.
// The typed codes are wiped either way.
bool EnterTypedPin(CPortList& ports, const std::string& portName, ui::PinAnswer& answer) {
    const bool taken = ports.EnterPin(portName, answer.pin) != 0;
    if (taken) {
        std::this_thread::sleep_for(kAfterPinEntered.Duration());
        ports.SetPin(portName, answer.save ? 1 : 0, answer.pin);
    }
    WipeSecret(answer.pin);
    return taken;
}

bool EnterTypedPuk(CPortList& ports, const std::string& portName, ui::PukAnswer& answer) {
    const bool taken = ports.EnterPuk(portName, answer.puk, answer.newPin) != 0;
    if (taken) {
        std::this_thread::sleep_for(kAfterPinEntered.Duration());
        ports.SetPin(portName, answer.save ? 1 : 0, answer.newPin);
    }
    WipeSecret(answer.puk);
    WipeSecret(answer.newPin);
    return taken;
}

// Each port whose line did not open, with what failed in Linux terms, so the person who reads
// the summary that follows knows what to change.
void ReportLinesNotOpened(CComponent& component) {
    for (size_t position = 0;; ++position) {
        const std::string name = component.ports().PortNameAt(position);
        if (name.empty()) {
            return;
        }
        const std::string why = component.ports().RunOnPort(
            name, std::string(), [](CPort& port) { return port.LastLineFailure().Text(); });
        if (!why.empty()) {
            component.OnInfo(kComponentStatus, FormatEntry(kCannotOpenPort, name) + why, "");
        }
    }
}

}  // namespace

int32_t CComponent::Start() {
    initialised_ = 1;
    {
        std::unique_lock lock(servicesLock());
        services().LoadAll();
    }
    auto key = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    if (!key) {
        inbox().CreateThread();
        outbox().CreateThread();
        return 1;
    }
    LoadSettings(*key);
    const std::vector<std::string> configured = CPort::ConfiguredPortNames();
    for (const std::string& name : configured) {
        ports().AddPort(name, true, false, false);
    }
    inbox().CreateThread();
    outbox().CreateThread();

    const int32_t broughtUp = BringUpPorts("", false);
    if (broughtUp < static_cast<int32_t>(configured.size())) {
        ReportLinesNotOpened(*this);
    }
    if (broughtUp == 0) {
        OnInfo(kComponentStatus, LoadString(kNoDevices), "");
        return 1;
    }
    if (broughtUp < static_cast<int32_t>(configured.size())) {
        OnInfo(kComponentStatus, LoadString(kSomeDevicesFailed), "");
    }
    if (inbox().Active()) {
        inbox().Start();
    }
    if (outbox().Active()) {
        outbox().Start();
    }
    return 1;
}

int32_t CComponent::Stop() {
    initialised_ = 0;
    const int32_t saved = SaveSettings(true);
    inbox().Stop();
    outbox().Stop();
    inbox().EndThread();
    outbox().EndThread();
    ports().RemoveAllPorts(kAnyState);
    inbox().FinishPushedMessages();
    reports().FinishPushedReports();
    return saved;
}

int32_t CComponent::Reload() {
    std::lock_guard lock(lifecycle_);
    if (!IsInitialised()) {
        return -1;
    }
    {
        std::unique_lock writing(servicesLock());
        services().LoadAll();
    }
    std::vector<std::string> before;
    for (size_t position = 0;; ++position) {
        std::string name = ports().PortNameAt(position);
        if (name.empty()) {
            break;
        }
        before.push_back(std::move(name));
    }
    std::vector<std::string> names = CPort::ConfiguredPortNames();
    int32_t inService = ports().ReloadPorts(&names);
    // A new port only answered the probe; it needs its PIN and the device's start-up.
    for (size_t position = 0;; ++position) {
        const std::string name = ports().PortNameAt(position);
        if (name.empty()) {
            break;
        }
        if (std::find(before.begin(), before.end(), name) == before.end() &&
            BringUpPort(name, false, false) == 0) {
            --inService;
        }
    }
    return inService;
}

int32_t CComponent::BringUpPorts(const std::string& portName, bool askOnError) {
    ui::WaitCursor cursor;
    if (!portName.empty()) {
        return BringUpPort(portName, askOnError, false) != 0 ? 1 : 0;
    }
    int32_t count = 0;
    for (size_t position = 0;; ++position) {
        const std::string name = ports().PortNameAt(position);
        if (name.empty()) {
            break;
        }
        count += BringUpPort(name, askOnError, false) != 0 ? 1 : 0;
    }
    return count;
}

int32_t CComponent::BringUpPort(const std::string& portName, bool askOnError, bool force) {
    ui::WaitCursor cursor;
    if (!ports().PortExists(portName)) {
        return 0;
    }
    if (ports().QueryPinFlag(portName) != 0 && !UnlockSim(portName, askOnError)) {
        return 0;
    }
    return ports().Reinitialize(portName, force);
}

// Asks the device for its PIN state until it is ready: the stored PIN first, then the PIN or
// PUK dialog. False when the user gave up, or for a state no dialog can answer.
bool CComponent::UnlockSim(const std::string& portName, bool askOnError) {
    bool firstTry = true;
    for (;;) {
        switch (ports().PinState(portName)) {
            case kPinUnknown: {
                const std::string text = FormatEntry(kPinCheckFailed, portName);
                if (!askOnError) {
                    return true;
                }
                return ui::CurrentToolkit()->MessageBox(text, ui::Buttons::YesNo,
                                                        ui::Icon::Question, "") == ui::Answer::Yes;
            }
            case kPinReady:
                return true;
            case kPinSimPin: {
                if (firstTry) {
                    firstTry = false;
                    if (EnterStoredPin(*this, portName)) {
                        return true;
                    }
                }
                ui::PinAnswer answer =
                    ui::CurrentToolkit()->AskPin(FormatEntry(kEnterPinPrompt, portName));
                if (!answer.ok) {
                    return false;
                }
                if (EnterTypedPin(ports(), portName, answer)) {
                    return true;
                }
                ShowError(kWrongPin);
                break;
            }
            case kPinSimPuk: {
                ui::PukAnswer answer =
                    ui::CurrentToolkit()->AskPuk(FormatEntry(kEnterPukPrompt, portName));
                if (!answer.ok) {
                    return false;
                }
                if (EnterTypedPuk(ports(), portName, answer)) {
                    return true;
                }
                ShowError(kWrongPuk);
                break;
            }
            default:
                // A phone lock (PH-SIM PIN or PUK) has no dialog here: not brought up.
                return false;
        }
    }
}

}  // namespace revovu
