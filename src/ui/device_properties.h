// The device properties of a port in the port list: the device's identity, its operator and
// signal kept fresh by a thread of the page's own, the service centre, own number and PIN
// query; its initialisation commands; its line settings. Every page reads and writes the port
// through the port list's operations, by name.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dispatching_wait.h"
#include "ui/form.h"
#include "ui/init_commands.h"
#include "ui/line_settings.h"
#include "ui/page.h"

namespace revovu {
class CComponent;
}

namespace revovu::ui {

inline constexpr int64_t kBestSignal = 31;

class DevicePropertiesPage : public Page {
  public:
    DevicePropertiesPage(CComponent& component, std::string portName);
    ~DevicePropertiesPage() override;

  private:
    void OnOpen() override;
    void OnClicked(const std::string& id) override;
    bool OnApply() override;
    void OnCancel() override;

    // The operator and the signal, at once and then every few seconds, while the device
    // answered when the page opened.
    void StartRefresh();
    void Refresh();
    // Waits for the thread while dispatching this thread's messages: the thread may wait for
    // the port list, whose holder may wait for this thread's windows.
    void StopRefresh();
    void ChangePin();

    CComponent& component_;
    const std::string portName_;
    std::string openingSmsc_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stop_ = false;
    Completion ended_;
    std::thread refresher_;
};

class InitModemPage : public InitCommandsPage {
  public:
    InitModemPage(CComponent& component, std::string portName);

  private:
    void OnOpen() override;
    bool OnApply() override;

    CComponent& component_;
    const std::string portName_;
};

class ComSettingsPage : public LineSettingsPage {
  public:
    ComSettingsPage(CComponent& component, std::string portName);

  private:
    void OnOpen() override;
    bool OnApply() override;

    CComponent& component_;
    const std::string portName_;
};

class DevicePropertiesSheet : public Form {
  public:
    DevicePropertiesSheet(CComponent& component, const std::string& portName);

  private:
    DevicePropertiesPage device_;
    InitModemPage init_;
    ComSettingsPage line_;
};

// A signal quality as the progress bar shows it: 99 (not known) and failures as none.
int64_t ShownSignal(int32_t quality);

}  // namespace revovu::ui
