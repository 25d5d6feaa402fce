// A started component whose dialogs a scripted person answers, with devices on revovu-sim and
// a registry of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/component.h"
#include "device/port.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "platform/ui_toolkit.h"
#include "scripted_toolkit.h"
#include "sim_process.h"
#include "temp_registry.h"
#include "ui/configuration_dialog.h"

namespace revovu::test {

namespace act = test::act;

class DialogTest : public testing::Test {
  protected:
    DialogTest() {
        for (const char* delay : {"DTR Settle", "Disconnect Settle", "After PIN Entered",
                                  "Wizard After PIN", "Resend Pause", "Send Settle"}) {
            registry_.SetTiming(delay, 0);
        }
        ui::SetToolkit(toolkit_);
    }
    ~DialogTest() override {
        component_.SyncExit();
        ui::SetToolkit(nullptr);
    }

    SimProcess& StartSim(std::vector<std::string> args = {}) {
        sims_.push_back(std::make_unique<SimProcess>(std::move(args)));
        return *sims_.back();
    }
    // A port the next start adds, as a configured one.
    static void Configure(const std::string& portName) {
        CPort port(portName);
        port.LoadSettings(false);
        ASSERT_EQ(port.SaveSettings(), 1);
    }
    static std::optional<reg::Key> ComponentKey() {
        return reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    }
    static uint32_t StoredNumber(const std::string& name) {
        uint32_t value = 0xFFFFFFFF;
        ComponentKey()->ReadNumber(name, value);
        return value;
    }
    static std::string StoredString(const std::string& keyPath, const std::string& name) {
        std::string value = "(missing)";
        if (auto key = reg::Key::Open(reg::Root::LocalMachine, keyPath)) {
            key->ReadString(name, value, reg::kListBuffer);
        }
        return value;
    }

    // The settings sheet as PVLibraryConfigDlg opens it; the status, and the changes flag in
    // changes_.
    int32_t OpenSettings(int32_t type = ui::kAllPages) {
        changes_ = -1;
        return ui::ConfigurationDialog(&component_, 0, type, &changes_);
    }
    std::vector<std::string> PortNames() {
        std::vector<std::string> names;
        for (size_t i = 0;; ++i) {
            std::string name = component_.ports().PortNameAt(i);
            if (name.empty()) {
                return names;
            }
            names.push_back(name);
        }
    }
    size_t CountCommands(const SimProcess& sim, const std::string& prefix) {
        size_t count = 0;
        for (const std::string& command : sim.Commands()) {
            count += command.starts_with(prefix) ? 1 : 0;
        }
        return count;
    }

    TempRegistry registry_;
    std::shared_ptr<ScriptedToolkit> toolkit_ = std::make_shared<ScriptedToolkit>();
    std::vector<std::unique_ptr<SimProcess>> sims_;
    int32_t changes_ = -1;
    CComponent component_;
};

// A step that looks at the form's active page through a lambda.
inline Step Look(std::function<void(ui::Page&)> look) {
    return [look = std::move(look)](ui::Form& form) { look(form.activePage()); };
}

}  // namespace revovu::test
