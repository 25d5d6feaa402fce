/*
 * Lists the component's ports with their status and lets the person add, inspect and remove them.
 * Adding and removing act on the component's ports at once, while applying reloads the ports by
 * the names in the list, checks the spoolers and saves. The rows are a snapshot, so they are
 * refilled or corrected after each of these actions. The port name in the first cell links a row
 * to its port.
 */
#include "ui/ports_page.h"

#include <algorithm>
#include <memory>

#include "core/component.h"
#include "device/port.h"
#include "platform/string_table.h"
#include "ui/device_properties.h"
#include "ui/port_wizard.h"
#include "ui/settings_sheet.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

constexpr int32_t kColumnWidth = 80;

}  // namespace

std::string PortStatusText(int32_t state) {
    // The failed bit is tested first, so a port that has both bits set shows as an error.
    if (state & kPortFailed) {
        return LoadString(kStatusError);
    }
    return LoadString(state & kPortReady ? kStatusOk : kStatusUnknown);
}

PortsPage::PortsPage(SettingsSheet& sheet) : Page(LoadString(kPortsTitle)), sheet_(sheet) {
    Add(TextControl("intro", LoadString(kPortsIntro)));
    Add(ReportListControl("ports", {{LoadString(kPortsPortColumn), kColumnWidth},
                                    {LoadString(kStatusColumn), kColumnWidth}}));
    Add(ButtonControl("properties", LoadString(kPropertiesButton)));
    Add(ButtonControl("add", LoadString(kAddButton)));
    Add(ButtonControl("remove", LoadString(kRemoveButton)));
}

void PortsPage::OnOpen() {
    Fill();
    sheet_.DeferSpoolerCheck();
}

void PortsPage::OnClicked(const std::string& id) {
    if (id == "add") {
        AddPort();
    } else if (id == "properties") {
        ShowProperties();
    } else if (id == "remove") {
        RemoveSelected();
    }
}

void PortsPage::OnDoubleClicked(const std::string&) {
    ShowProperties();
}

void PortsPage::Fill() {
    std::vector<PortState> states;
    // The states are collected before ChangeList takes the page's lock, which is then held only
    // while the rows are rebuilt.
    sheet_.component().ports().PortsWithStates(&states);
    ChangeList("ports", [&](ReportList& list) {
        list.Clear();
        for (const PortState& port : states) {
            list.Add({port.name, PortStatusText(port.state)});
        }
    });
}

void PortsPage::AddPort() {
    // The port belongs to this function while the wizard works on it by reference. A wizard that
    // does not end with Ok closes it, and the object goes when the function returns.
    auto port = std::make_unique<CPort>();
    PortWizard wizard(sheet_.component(), *port);
    if (RunModal(wizard) != FormResult::Ok) {
        port->ClosePort();
        return;
    }
    // Name and state are read now because the pointer is empty once the port has moved into
    // AttachPort.
    const std::string name = port->GetPortName();
    const int32_t state = port->GetState();
    if (sheet_.component().ports().AttachPort(std::move(port))) {
        ChangeList("ports", [&](ReportList& list) { list.Add({name, PortStatusText(state)}); });
    }
}

void PortsPage::ShowProperties() {
    const ReportList list = List("ports");
    if (list.size() == 0) {
        return;
    }
    const std::vector<size_t> selected = list.Selected();
    // Without a selection the first row is used; with several, the first selected one.
    const size_t row = selected.empty() ? 0 : selected.front();
    const std::string name = list.row(row).front();
    DevicePropertiesSheet properties(sheet_.component(), name);
    PortState state;
    if (RunModal(properties) == FormResult::Ok &&
        sheet_.component().ports().GetPortState(name, state)) {
        ChangeList("ports", [&](ReportList& rows) {
            // The row is looked up by name again instead of reusing the index from before the
            // dialog; if it is gone, nothing is updated.
            if (std::optional<size_t> at = rows.Find(name)) {
                rows.Set(*at, {state.name, PortStatusText(state.state)});
            }
        });
    }
}

void PortsPage::RemoveSelected() {
    const ReportList list = List("ports");
    const std::vector<size_t> selected = list.Selected();
    // From the last, so the rows still to go keep their places.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        // Names come from the copy, which keeps its rows. With rows 1 and 3 selected, 3 goes
        // first; the other way round, row 3 would have become row 2.
        sheet_.component().ports().RemovePort(list.row(*row).front(), kAnyState);
        ChangeList("ports", [&](ReportList& rows) { rows.Delete(*row); });
    }
    if (!selected.empty()) {
        sheet_.SetChanged();
    }
}

bool PortsPage::OnApply() {
    std::vector<std::string> names = List("ports").FirstCells();
    sheet_.component().ports().ReloadPorts(&names);
    // Refilled before any report, because ReportLeftOver deletes rows from the list as it stands
    // then.
    Fill();
    // Names still in the vector after the reload are reported as not added, with this page brought
    // to the front first. Either refusal returns before SaveSettings.
    if (!names.empty()) {
        form().Activate(*this);
        ReportLeftOver(names);
        return false;
    }
    if (!sheet_.CheckSpoolers()) {
        sheet_.ActivateGeneralPage();
        return false;
    }
    sheet_.SetChanged();
    sheet_.component().SaveSettings(true);
    return true;
}

// Joins the names for one message, such as "COM3, COM5", and takes their rows out, so the next
// Apply does not ask for them again.
void PortsPage::ReportLeftOver(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
        ChangeList("ports", [&](ReportList& list) {
            if (std::optional<size_t> row = list.Find(name)) {
                list.Delete(*row);
            }
        });
    }
    Message(Formatted(kDevicesNotAdded, {text}), Buttons::Ok, Icon::Error);
}

}  // namespace revovu::ui
