/*
 * Leads a new port through four pages that all work on the same CPort object, so each step builds
 * on the state the one before left in the device. The first page connects, the second probes the
 * device and unlocks the SIM, the third runs the initialisation commands and the last assigns
 * services. A page does its work in OnWizardNext or OnWizardFinish, and returning false keeps the
 * person on it. The component and the port are held by reference and must outlive the wizard.
 */
#include "ui/port_wizard.h"

#include <mutex>
#include <shared_mutex>
#include <thread>

#include "core/component.h"
#include "device/gsm_device.h"
#include "device/port.h"
#include "platform/secret_text.h"
#include "platform/string_table.h"
#include "platform/timing.h"
#include "ui/service_rows.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

// The SIM settles after it took a PIN or PUK before the wizard goes on.
const TimingConstant kWizardAfterPin{"Wizard After PIN", 2500};

// Only the suggestions in the list, COM1 to COM8; the combo box also takes a typed name.
constexpr int kComPorts = 8;

std::vector<std::string> ComPortChoices() {
    std::vector<std::string> names;
    for (int n = 1; n <= kComPorts; ++n) {
        names.push_back("COM" + std::to_string(n));
    }
    return names;
}

}  // namespace

PortSettingsPage::PortSettingsPage(CComponent& component, CPort& port)
    : LineSettingsPage(LoadString(kComSettingsTitle)), component_(component), port_(port) {
    Add(TextControl("intro", LoadString(kPortSettingsIntro)));
    Control name = ComboBoxControl("port", LoadString(kPortLabel), kPortNameChars);
    name.items = ComPortChoices();
    Add(std::move(name));
    AddLineSettingLists();
}

void PortSettingsPage::OnSetActive() {
    form().SetWizardButtons({.back = false, .next = true, .finish = false});
}

bool PortSettingsPage::OnWizardNext() {
    WaitCursor cursor;
    const std::string name = Text("port");
    port_.SetComLogFile(component_.LogFileName());
    // Closes the connection of an earlier attempt, as when the person comes back to this page,
    // before the name and line settings change.
    port_.Disconnect();
    if (CPort::IsValidPortName(name) && port_.SetPortName(name)) {
        port_.LoadSettings(false);
        // The name is set again after the load, so the port carries the typed one whatever the
        // load left there. The line settings follow for the same reason: the choice on the page
        // has the last word.
        port_.SetPortName(name);
        const LineSettings line = ChosenLineSettings();
        port_.SetupConnection(line.baudRate, line.dataBits, line.parity, line.stopBits);
        if (port_.Connect()) {
            port_.SaveSettings();
            return true;
        }
    }
    // An invalid name, a refused name and a failed connection all end here, with nothing saved by
    // this step.
    Message(Formatted(kCannotConnect, {name}), Buttons::Ok, Icon::Error);
    return false;
}

PortPinPage::PortPinPage(CPort& port) : Page(LoadString(kPinPageTitle)), port_(port) {
    Add(TextControl("intro", LoadString(kPinPageIntro)));
    Add(CheckBoxControl("queryPin", LoadString(kQueryPinLabel)));
    Add(PasswordControl("pin", LoadString(kPinLabel), kPortFieldChars));
    Add(CheckBoxControl("savePin", LoadString(kSavePinLabel)));
    Add(EditControl("ownNumber", LoadString(kOwnNumberLabel), kPortFieldChars));
    Add(TextControl("example", LoadString(kOwnNumberExample)));
}

void PortPinPage::OnOpen() {
    SetChecked("queryPin", port_.GetQueryPin());
    SetText("pin", port_.GetPin());
    SetChecked("savePin", port_.GetSavePin());
    SetText("ownNumber", port_.GetOwnNumber());
    // SetChecked runs no OnChanged, so the two PIN fields have to be matched to the check box
    // here.
    EnablePinFields();
}

void PortPinPage::OnSetActive() {
    form().SetWizardButtons({.back = true, .next = true, .finish = false});
}

void PortPinPage::OnChanged(const std::string& id) {
    if (id == "queryPin") {
        EnablePinFields();
    }
}

void PortPinPage::EnablePinFields() {
    const bool query = Checked("queryPin");
    Enable("pin", query);
    Enable("savePin", query);
}

// The order matters: the device must answer the probe before it is initialised, and the SIM is
// unlocked before the PIN is stored, so a PIN refused during unlocking is not kept. StorePin runs
// after UnlockSim also because a PUK entry can replace the text of the PIN field.
bool PortPinPage::OnWizardNext() {
    WaitCursor cursor;
    const std::string name = port_.GetPortName();
    if (!port_.Probe()) {
        Message(Formatted(kDeviceNotUsable, {name}), Buttons::Ok, Icon::Error);
        return false;
    }
    port_.Initialize();
    if (Checked("queryPin") && !UnlockSim()) {
        return false;
    }
    port_.SetQueryPin(Checked("queryPin"));
    StorePin();
    // Only a result of 0 raises the question; with any other value the wizard goes on. Answering
    // No stays on the page before the own number is set and the settings are saved.
    if (port_.HasSignal() == 0 && Message(Formatted(kContinueWithoutSignal, {name}), Buttons::YesNo,
                                          Icon::Question) == Answer::No) {
        return false;
    }
    port_.SetOwnNumber(Text("ownNumber"));
    port_.SaveSettings();
    return true;
}

// Acts on the state the port reports: an unknown state stops the step, a wanted PIN or PUK is
// entered, and any other state needs nothing and counts as success.
bool PortPinPage::UnlockSim() {
    switch (port_.GetPinState()) {
        case kPinUnknown:
            Message(Formatted(kPinCheckError, {port_.GetPortName()}), Buttons::Ok, Icon::Error);
            return false;
        case kPinSimPin: {
            std::string pin = Text("pin");
            const bool entered = port_.EnterPin(pin) != 0;
            // The copy is overwritten before the result is looked at, so both outcomes are
            // covered.
            WipeSecret(pin);
            if (!entered) {
                Message(LoadString(kWrongPin), Buttons::Ok, Icon::Error);
                return false;
            }
            std::this_thread::sleep_for(kWizardAfterPin.Duration());
            return true;
        }
        case kPinSimPuk:
            return EnterPuk();
        default:
            return true;
    }
}

// A PUK dialog that was cancelled lets the wizard go on with the SIM still blocked.
bool PortPinPage::EnterPuk() {
    PukAnswer answer = form().toolkit().AskPuk(Formatted(kPukPrompt, {port_.GetPortName()}));
    if (!answer.ok) {
        return true;
    }
    const bool entered = port_.EnterPuk(answer.puk, answer.newPin) != 0;
    WipeSecret(answer.puk);
    if (!entered) {
        WipeSecret(answer.newPin);
        Message(LoadString(kWrongPuk), Buttons::Ok, Icon::Error);
        return false;
    }
    // The new PIN goes into the page's field, where StorePin picks it up; the page's destructor
    // overwrites it there.
    SetText("pin", std::move(answer.newPin));
    std::this_thread::sleep_for(kWizardAfterPin.Duration());
    return true;
}

// Only a PIN or save choice that changed replaces the stored one (and lifts a refusal of it).
void PortPinPage::StorePin() {
    std::string pin = Text("pin");
    const bool save = Checked("savePin");
    if (pin != port_.GetPin() || save != port_.GetSavePin()) {
        // SetPin runs before the local copy is wiped, as it needs the text.
        port_.SetPin(save, pin);
    }
    WipeSecret(pin);
}

PortInitPage::PortInitPage(CPort& port) : port_(port) {}

void PortInitPage::OnOpen() {
    ShowInitCommands(port_.GetPortName(), port_.GetInitText(), port_.GetModem());
}

void PortInitPage::OnSetActive() {
    form().SetWizardButtons({.back = true, .next = true, .finish = false});
}

bool PortInitPage::OnWizardNext() {
    WaitCursor cursor;
    // The commands and the modem are handed to the port before Initialize, so that it runs with
    // what the page shows. If it fails, the page stays open and SaveSettings is not reached.
    port_.SetInitText(InitText());
    port_.SetModem(Modem());
    StoreUserText(port_.GetPortName());
    if (!port_.Initialize()) {
        Message(LoadString(kInitError), Buttons::Ok, Icon::Error);
        return false;
    }
    port_.SaveSettings();
    return true;
}

PortServicesPage::PortServicesPage(CComponent& component, CPort& port)
    : Page(LoadString(kServicesTitle)), component_(component), port_(port) {
    Add(TextControl("intro", LoadString(kAttachServicesIntro)));
    Add(ReportListControl("services", ServiceColumns()));
}

void PortServicesPage::OnOpen() {
    // Shared, as the profiles are only read, and held until the rows are complete so that they
    // come from one state of the services.
    std::shared_lock lock(component_.servicesLock());
    ChangeList("services", [&](ReportList& list) {
        for (const CService& service : component_.services().profiles()) {
            list.Add(ServiceCells(service));
        }
    });
}

void PortServicesPage::OnSetActive() {
    form().SetWizardButtons({.back = true, .next = false, .finish = true});
}

bool PortServicesPage::OnWizardFinish() {
    // The copy is taken before the services lock, so the page's lock is not held while waiting for
    // it.
    const ReportList list = List("services");
    std::unique_lock lock(component_.servicesLock());
    for (size_t row : list.Selected()) {
        CService service;
        const std::string name = list.row(row).front();
        // The first cell is the key. Find fills a local service, whose port is changed and written
        // back by Modify; a service that no longer exists is skipped.
        if (component_.services().Find(name, service)) {
            service.port = port_.GetPortName();
            component_.services().Modify(name, service);
        }
    }
    return true;
}

PortWizard::PortWizard(CComponent& component, CPort& port)
    : Form(FormKind::Wizard, "", 0),
      settings_(component, port),
      pin_(port),
      init_(port),
      services_(component, port) {
    // The order of these calls is the order of the steps.
    AddPage(settings_);
    AddPage(pin_);
    AddPage(init_);
    AddPage(services_);
}

}  // namespace revovu::ui
