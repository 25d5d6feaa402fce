/*
 * Shows and changes the device behind one port, asking the component's port list by port name on
 * each call. The first page fills its fields when it opens and then starts a thread that refreshes
 * the signal and the operator; StopRefresh must end that thread before the page's members go away.
 * The other two pages load their settings in OnOpen and write them back in OnApply. The sheet owns
 * all three pages and adds them in the order in which they are applied.
 */
#include "ui/device_properties.h"

#include "core/component.h"
#include "platform/secret_text.h"
#include "platform/string_table.h"
#include "platform/timing.h"
#include "ui/sim_dialogs.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

const TimingConstant kFirstDeviceRefresh{"Device Properties First Refresh", 0};
const TimingConstant kDeviceRefresh{"Device Properties Refresh", 4000};

constexpr size_t kDeviceFieldChars = 100;
constexpr int32_t kUnknownSignal = 99;

}  // namespace

int64_t ShownSignal(int32_t quality) {
    // Both tests lead to 0, as the conditional operator binds more loosely than the or: 99 and -1
    // give 0, 17 stays 17, and 31 fills the bar.
    return quality == kUnknownSignal || quality < 0 ? 0 : quality;
}

DevicePropertiesPage::DevicePropertiesPage(CComponent& component, std::string portName)
    : Page(LoadString(kDevicePropertiesCaption)),
      component_(component),
      portName_(std::move(portName)) {
    Add(TextControl("intro", LoadString(kDevicePropertiesIntro)));
    Add(ReadOnlyControl("port", LoadString(kPortLabel)));
    Add(ReadOnlyControl("manufacturer", LoadString(kManufacturerLabel)));
    Add(ReadOnlyControl("model", LoadString(kModelLabel)));
    Add(ReadOnlyControl("operator", LoadString(kOperatorLabel)));
    Add(ProgressControl("signal", LoadString(kSignalLabel), {0, kBestSignal}));
    Add(EditControl("defaultSmsc", LoadString(kDefaultSmscLabel), kDeviceFieldChars));
    Add(EditControl("ownNumber", LoadString(kOwnNumberLabel), kDeviceFieldChars));
    Add(CheckBoxControl("queryPin", LoadString(kQueryPinLabel)));
    Add(ButtonControl("changePin", LoadString(kChangePinButton)));
}

DevicePropertiesPage::~DevicePropertiesPage() {
    // Destroying a std::thread that is still joinable terminates the program, so the thread is
    // ended here if neither OnApply nor OnCancel has done it. After an earlier stop this does
    // nothing.
    StopRefresh();
}

void DevicePropertiesPage::OnOpen() {
    CPortList& ports = component_.ports();
    SetText("port", portName_);
    SetText("manufacturer", ports.Manufacturer(portName_));
    SetText("model", ports.Model(portName_));
    // Kept so that OnApply can put the number back when the port refuses a new one.
    openingSmsc_ = ports.DefaultSmsc(portName_);
    SetText("defaultSmsc", openingSmsc_);
    SetText("ownNumber", ports.OwnNumber(portName_));
    SetChecked("queryPin", ports.QueryPinFlag(portName_) == 1);
    // Started last, because Refresh reads the manufacturer field to decide whether there is a
    // device to ask.
    StartRefresh();
}

void DevicePropertiesPage::OnClicked(const std::string& id) {
    if (id == "changePin") {
        ChangePin();
    }
}

bool DevicePropertiesPage::OnApply() {
    WaitCursor cursor;
    CPortList& ports = component_.ports();
    component_.BringUpPort(portName_, false, true);
    ports.SetQueryPinFlag(portName_, Checked("queryPin") ? 1 : 0);
    ports.SetOwnNumber(portName_, Text("ownNumber"));
    const std::string smsc = Text("defaultSmsc");
    if (ports.SetDefaultSmsc(portName_, smsc)) {
        openingSmsc_ = smsc;
    } else {
        // Applying can happen while another page is in front, so this one comes forward before the
        // question. Yes carries on with the earlier number back in the field; No refuses the apply
        // and leaves the refresh running. The PIN query flag and the own number have been passed
        // to the port by then in both cases.
        form().Activate(*this);
        SetText("defaultSmsc", openingSmsc_);
        SetFocus("defaultSmsc");
        if (Message(LoadString(kSmscNotSet), Buttons::YesNo, Icon::Question) == Answer::No) {
            return false;
        }
    }
    StopRefresh();
    return true;
}

void DevicePropertiesPage::OnCancel() {
    StopRefresh();
}

void DevicePropertiesPage::StartRefresh() {
    refresher_ = std::thread([this] { Refresh(); });
}

void DevicePropertiesPage::Refresh() {
    std::chrono::milliseconds wait = kFirstDeviceRefresh.Duration();
    std::unique_lock lock(stopMutex_);
    // The predicate is tested before waiting too, so a stop set early is not missed. True ends the
    // loop; false means that the time ran out and a reading is due, which with a first wait of 0
    // is at once.
    while (!stopSignal_.wait_for(lock, wait, [this] { return stop_; })) {
        // The port is read without the lock, so that StopRefresh can set the flag while a reading
        // is under way.
        lock.unlock();
        if (!Text("manufacturer").empty()) {
            SetProgress("signal", ShownSignal(component_.ports().SignalQuality(portName_)));
            SetText("operator", component_.ports().Operator(portName_));
        }
        wait = kDeviceRefresh.Duration();
        lock.lock();
    }
    lock.unlock();
    // The last act of the thread, so that the join in StopRefresh has next to nothing left to wait
    // for.
    ended_.Set();
}

void DevicePropertiesPage::StopRefresh() {
    // Not joinable means never started or already joined, which makes repeated calls harmless.
    if (!refresher_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(stopMutex_);
        stop_ = true;
    }
    stopSignal_.notify_all();
    // This wait must come before the join, which would block without dispatching messages.
    ended_.WaitDispatching();
    refresher_.join();
}

void DevicePropertiesPage::ChangePin() {
    // Each attempt gets a new dialog. The loop ends when the person cancels or the change
    // succeeds; a failed change shows the error and asks again.
    for (;;) {
        ChangePinDialog dialog;
        RunModal(dialog);
        ChangePinAnswer answer = dialog.TakeAnswer();
        if (!answer.ok) {
            return;
        }
        CPortList& ports = component_.ports();
        const bool changed = ports.ChangePin(portName_, answer.oldPin, answer.newPin) != 0;
        // The port's PIN is replaced only after the change succeeded, so a wrong old PIN leaves it
        // as it was.
        if (changed) {
            ports.SetPin(portName_, answer.save ? 1 : 0, answer.newPin);
        }
        // Both PINs are wiped whatever the outcome, and before the error message, which stays up
        // until it is answered.
        WipeSecret(answer.oldPin);
        WipeSecret(answer.newPin);
        if (changed) {
            return;
        }
        Message(LoadString(kWrongOldPin), Buttons::Ok, Icon::Error);
    }
}

InitModemPage::InitModemPage(CComponent& component, std::string portName)
    : component_(component), portName_(std::move(portName)) {}

void InitModemPage::OnOpen() {
    ShowInitCommands(portName_, component_.ports().InitText(portName_),
                     component_.ports().Modem(portName_));
}

bool InitModemPage::OnApply() {
    component_.ports().SetInitText(portName_, InitText());
    component_.ports().SetModem(portName_, Modem());
    // The port gets the commands shown, perhaps a modem's, while the person's own text is stored
    // separately and can be chosen again later.
    StoreUserText(portName_);
    return true;
}

ComSettingsPage::ComSettingsPage(CComponent& component, std::string portName)
    : LineSettingsPage(LoadString(kComSettingsTitle)),
      component_(component),
      portName_(std::move(portName)) {
    Add(TextControl("intro", LoadString(kComSettingsIntro)));
    AddLineSettingLists();
}

void ComSettingsPage::OnOpen() {
    LineSettings line;
    // With an empty name the port list is not asked. Then, or when the reading fails,
    // ShowLineSettings is not called.
    if (!portName_.empty() &&
        component_.ports().LineSettings(portName_, line.baudRate, line.dataBits, line.parity,
                                        line.stopBits)) {
        ShowLineSettings(line);
    }
}

bool ComSettingsPage::OnApply() {
    WaitCursor cursor;
    const LineSettings line = ChosenLineSettings();
    if (!component_.ports().SetLineSettings(portName_, line.baudRate, line.dataBits, line.parity,
                                            line.stopBits)) {
        form().Activate(*this);
        Message(LoadString(kLineSettingsNotSet), Buttons::Ok, Icon::Error);
        return false;
    }
    component_.ports().Reinitialize(portName_, false);
    return true;
}

DevicePropertiesSheet::DevicePropertiesSheet(CComponent& component, const std::string& portName)
    : Form(FormKind::PropertySheet, LoadString(kDevicePropertiesCaption), 0),
      device_(component, portName),
      init_(component, portName),
      line_(component, portName) {
    // The order matters when applying: the line page comes last, so its Reinitialize follows the
    // new commands set by the initialisation page.
    AddPage(device_);
    AddPage(init_);
    AddPage(line_);
}

}  // namespace revovu::ui
