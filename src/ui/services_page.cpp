/*
 * Lists the component's services and lets the person add, edit and remove them and choose the
 * default. An addition, edit or removal goes to the component first, under the exclusive lock, and
 * only if that succeeds is it repeated in the rows and in the default choices, without reloading
 * the list. The default itself is written on apply. Rows, choices and profiles are matched by
 * service name, so the name must stay the first cell of a row. No lock is held while the service
 * sheet is open.
 */
#include "ui/services_page.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "core/component.h"
#include "platform/string_table.h"
#include "services/service.h"
#include "ui/service_rows.h"
#include "ui/service_sheet.h"
#include "ui/settings_sheet.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

// Gives the position of the first equal item, or -1 if there is none: "B" in {"A", "B"} gives 1,
// "C" gives -1.
int32_t IndexOf(const std::vector<std::string>& items, const std::string& text) {
    auto item = std::ranges::find(items, text);
    return item == items.end() ? -1 : static_cast<int32_t>(item - items.begin());
}

}  // namespace

ServicesPage::ServicesPage(SettingsSheet& sheet) : Page(LoadString(kServicesTitle)), sheet_(sheet) {
    Add(ReportListControl("services", ServiceColumns()));
    Add(ButtonControl("properties", LoadString(kPropertiesButton)));
    Add(ButtonControl("add", LoadString(kAddButton)));
    Add(ButtonControl("remove", LoadString(kRemoveButton)));
    Add(DropDownControl("default", LoadString(kDefaultServiceLabel), {}));
}

void ServicesPage::OnOpen() {
    CComponent& component = sheet_.component();
    std::vector<std::string> names;
    std::string defaultName;
    {
        // Rows, names and default are read under one lock, so they describe the same state of the
        // list. The drop-down is filled from the copies after the lock is released.
        std::shared_lock lock(component.servicesLock());
        ChangeList("services", [&](ReportList& list) {
            for (const CService& service : component.services().profiles()) {
                list.Add(ServiceCells(service));
                names.push_back(service.name);
            }
        });
        defaultName = component.services().defaultName();
    }
    SetItems("default", names);
    // A default name that matches no service gives -1 here and so selects no item.
    Select("default", IndexOf(names, defaultName));
}

void ServicesPage::OnChanged(const std::string& id) {
    if (id == "default") {
        SetModified(true);
    }
}

void ServicesPage::OnClicked(const std::string& id) {
    if (id == "add") {
        AddService();
    } else if (id == "properties") {
        EditSelected();
    } else if (id == "remove") {
        RemoveSelected();
    }
}

void ServicesPage::OnDoubleClicked(const std::string&) {
    EditSelected();
}

void ServicesPage::OnDeletePressed(const std::string&) {
    RemoveSelected();
}

void ServicesPage::AddService() {
    CComponent& component = sheet_.component();
    // An empty name at position 0 means that there are no ports. The sheet would then have no port
    // to offer, so it is not opened.
    if (component.ports().PortNameAt(0).empty()) {
        Message(LoadString(kNoPortSpecified), Buttons::Ok, Icon::Information,
                LoadString(kSettingsCaption));
        return;
    }
    CService service;
    ServiceSheet serviceSheet(component, service);
    if (RunModal(serviceSheet) != FormResult::Ok) {
        return;
    }
    bool added = false;
    {
        // Taken only after the sheet has closed. The sheet's own name check takes the shared lock
        // on the same thread, and a standard shared mutex must not be locked twice by one thread.
        std::unique_lock lock(component.servicesLock());
        added = component.services().Add(service);
    }
    // The list can have changed since the sheet checked the name, so the result of Add decides. On
    // a refusal the rows and choices stay as they are.
    if (!added) {
        return;
    }
    ChangeList("services", [&](ReportList& list) { list.Add(ServiceCells(service)); });
    RenameDefaultChoice("", service.name);
    sheet_.SetChanged();
}

// With several rows selected, only the first is edited.
void ServicesPage::EditSelected() {
    const ReportList list = List("services");
    const std::vector<size_t> selected = list.Selected();
    if (selected.empty()) {
        return;
    }
    const std::string oldName = list.row(selected.front()).front();
    CComponent& component = sheet_.component();
    // The sheet's pages write into this copy, so a cancelled sheet leaves the component's service
    // untouched.
    CService copy;
    {
        std::shared_lock lock(component.servicesLock());
        // The service may have gone since its row was filled; then no sheet is opened.
        if (!component.services().Find(oldName, copy)) {
            return;
        }
    }
    ServiceSheet serviceSheet(component, copy);
    if (RunModal(serviceSheet) == FormResult::Ok) {
        bool modified = false;
        {
            std::unique_lock lock(component.servicesLock());
            // The old name finds the service, because the copy may carry a new one by now. After
            // renaming "A" to "B", the row and the default choice are likewise looked up as "A"
            // and then become "B".
            modified = component.services().Modify(oldName, copy);
        }
        if (!modified) {
            return;
        }
        ChangeList("services", [&](ReportList& rows) {
            if (std::optional<size_t> row = rows.Find(oldName)) {
                rows.Set(*row, ServiceCells(copy));
            }
        });
        RenameDefaultChoice(oldName, copy.name);
    }
    sheet_.SetChanged();
}

void ServicesPage::RemoveSelected() {
    // A copy taken before the loop. Names are read from it by their original row numbers while the
    // list on the page gets shorter. With rows 1 and 3 selected, row 3 goes first and row 1 is
    // still row 1.
    const ReportList list = List("services");
    CComponent& component = sheet_.component();
    const std::vector<size_t> selected = list.Selected();
    // From the last, so the rows still to go keep their places.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        const std::string name = list.row(*row).front();
        bool deleted = false;
        {
            std::unique_lock lock(component.servicesLock());
            deleted = component.services().Delete(name);
        }
        // A service that the component did not delete keeps its row and its place among the
        // default choices.
        if (deleted) {
            ChangeList("services", [&](ReportList& rows) { rows.Delete(*row); });
            RemoveDefaultChoice(name);
        }
    }
}

// An empty old name adds the new one.
void ServicesPage::RenameDefaultChoice(const std::string& oldName, const std::string& newName) {
    // A name that is not among the choices is treated like an addition, so the new name ends up in
    // the list either way.
    ChangeDefaultChoices([&](std::vector<std::string>& items, std::string& chosen) {
        auto item = std::ranges::find(items, oldName);
        if (oldName.empty() || item == items.end()) {
            items.push_back(newName);
            return;
        }
        *item = newName;
        // The choice has to follow the rename. Otherwise the old name would no longer be found and
        // the default would be left unselected.
        chosen = chosen == oldName ? newName : chosen;
    });
}

// If the removed service was the chosen default, its name is not found afterwards and no item is
// selected.
void ServicesPage::RemoveDefaultChoice(const std::string& name) {
    ChangeDefaultChoices(
        [&](std::vector<std::string>& items, std::string&) { std::erase(items, name); });
}

// The choice is carried over as a name because its index can shift. With A, B and C listed and C
// chosen, removing A moves C from 2 to 1. The items must be set before the selection, which counts
// in the new list.
void ServicesPage::ChangeDefaultChoices(
    const std::function<void(std::vector<std::string>&, std::string&)>& change) {
    const Control choices = Get("default");
    std::vector<std::string> items = choices.items;
    std::string chosen = SelectedItem(choices);
    change(items, chosen);
    SetItems("default", items);
    Select("default", IndexOf(items, chosen));
}

bool ServicesPage::OnApply() {
    sheet_.SetChanged();
    const std::string chosen = SelectedItem(Get("default"));
    CComponent& component = sheet_.component();
    std::unique_lock lock(component.servicesLock());
    component.services().SetDefault(chosen);
    return true;
}

}  // namespace revovu::ui
