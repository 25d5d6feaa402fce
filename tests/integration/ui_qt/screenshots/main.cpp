// Renders every page of every form of the dialogs, and a message box, to PNG files for review:
// the forms are filled from a component with a port on revovu-sim, and grabbed offscreen in
// the language of the environment (LANG). Usage: qt_screenshots FOLDER
#include <QApplication>
#include <QWizard>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/component.h"
#include "device/port.h"
#include "platform/message_queue.h"
#include "platform/string_table.h"
#include "services/service_list.h"
#include "sim_process.h"
#include "temp_registry.h"
#include "ui/about_box.h"
#include "ui/device_properties.h"
#include "ui/port_wizard.h"
#include "ui/qt/form_window.h"
#include "ui/qt/gui_thread.h"
#include "ui/qt/message_box.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/service_sheet.h"
#include "ui/settings_sheet.h"
#include "ui/sim_dialogs.h"
#include "ui/strings.h"

namespace revovu {
namespace {

namespace fs = std::filesystem;

// Builds each form on the main thread, steps it through its pages and saves one numbered image per
// page. The application's event loop is never entered: Camera handles pending events itself before
// each grab, and the substitute toolkit answers message boxes at once, so nothing waits for a
// person. Run first stores a port and a service, then installs the toolkit and starts the
// component the forms are filled from. A failed write is remembered in the camera and turns into
// exit status 1 after the remaining images were tried.
constexpr unsigned kEnterPinPrompt = 141;

class Camera {
  public:
    explicit Camera(fs::path folder) : folder_(std::move(folder)) {}

    void Take(QWidget& window, const std::string& name) {
        // Handling one event can post others, such as a layout and then a repaint, so several
        // rounds run before the grab.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
        }
        const fs::path file = folder_ / (name + ".png");
        if (!window.grab().save(QString::fromStdString(file.string()), "PNG")) {
            std::fprintf(stderr, "qt_screenshots: cannot write %s\n", file.c_str());
            failed_ = true;
        }
    }
    bool failed() const { return failed_; }

  private:
    fs::path folder_;
    bool failed_ = false;
};

// Shows every message box without waiting for anyone and answers its default.
class PhotographedToolkit : public ui::qt::QtToolkit {
  public:
    // Keeps only a reference, so the camera has to outlive the toolkit; Run creates it first and
    // uninstalls the toolkit before returning.
    explicit PhotographedToolkit(Camera& camera) : camera_(camera) {}
    ui::Answer MessageBox(const std::string& text, ui::Buttons buttons, ui::Icon icon,
                          const std::string& caption) override {
        ui::qt::MessageWindow window =
            ui::qt::MakeMessageBox(text, buttons, icon, caption, nullptr);
        window.box->show();
        // Counted in order of appearance from message-1, so a box raised while a form is walked
        // takes a number too.
        camera_.Take(*window.box, "message-" + std::to_string(++count_));
        return buttons == ui::Buttons::YesNo ? ui::Answer::Yes : ui::Answer::Ok;
    }
    void ShowModal(ui::Form&) override {}  // the forms a page opens are taken on their own

  private:
    Camera& camera_;
    int count_ = 0;
};

// A sheet shows another page by its tab, a wizard by Next (which does the device work).
bool ShowPage(ui::Form& form, QWizard* wizard, size_t index) {
    if (wizard == nullptr) {
        return form.ShowPage(index);
    }
    // Next can be refused by the page, so success is judged by the page the form is on afterwards.
    wizard->next();
    return form.activeIndex() == index;
}

void TakeForm(Camera& camera, ui::Form& form, const std::string& name) {
    ui::qt::FormWindow window(form, nullptr);
    form.Open();
    window.ShowModel();
    window.dialog().show();
    auto* wizard = qobject_cast<QWizard*>(&window.dialog());
    for (size_t i = 0; i < form.pageCount(); ++i) {
        // The first page is already showing after Open. A page that fails to show ends the series,
        // but the form is still cancelled below.
        if (i > 0 && !ShowPage(form, wizard, i)) {
            std::fprintf(stderr, "qt_screenshots: %s did not show page %zu\n", name.c_str(), i);
            break;
        }
        window.ShowModel();
        camera.Take(window.dialog(), name + "-" + std::to_string(i + 1));
    }
    form.PressCancel();
    window.ShowModel();
}

int Run(const fs::path& folder) {
    fs::create_directories(folder);
    Camera camera(folder);
    test::TempRegistry registry;
    for (const char* delay : {"DTR Settle", "Disconnect Settle", "After PIN Entered",
                              "Wizard After PIN", "Device Properties Refresh"}) {
        registry.SetTiming(delay, 0);
    }
    test::SimProcess inService({"--manufacturer", "Simtek", "--model", "S-1", "--operator",
                                "Testnet", "--signal", "17", "--smsc", "+491710760000"});
    // Not stored as a port, so the wizard has a new device to add.
    test::SimProcess added;
    {
        CPort port(inService.port());
        port.LoadSettings(false);
        port.SaveSettings();
        CServiceList services;
        CService office;
        office.name = "Office";
        office.port = inService.port();
        services.Add(office);
    }
    // Installed before SyncInit, since the start can already ask for a PIN through a dialog.
    ui::SetToolkit(std::make_shared<PhotographedToolkit>(camera));
    CComponent component;
    component.SyncInit();

    ui::SettingsSheet settings(component, 0, false);
    TakeForm(camera, settings, "settings");
    ui::DevicePropertiesSheet properties(component, inService.port());
    TakeForm(camera, properties, "device-properties");
    CServiceList services;
    services.LoadAll();
    CService office;
    services.Find("Office", office);
    ui::ServiceSheet serviceSheet(component, office);
    TakeForm(camera, serviceSheet, "service");
    CPort newPort;
    ui::PortWizard wizard(component, newPort);
    wizard.Open();
    // Typed ahead of the pictures because Next does its device work on this port; TakeForm opens
    // the wizard again, so the text must outlast a second Open.
    wizard.activePage().Type("port", added.port());
    TakeForm(camera, wizard, "port-wizard");
    ui::PinDialog pin(ui::Formatted(kEnterPinPrompt, {inService.port()}));
    TakeForm(camera, pin, "pin");
    ui::PukDialog puk(ui::Formatted(ui::kPukPrompt, {inService.port()}));
    TakeForm(camera, puk, "puk");
    ui::ChangePinDialog changePin;
    TakeForm(camera, changePin, "change-pin");
    ui::AboutBox about;
    TakeForm(camera, about, "about");
    ui::CurrentToolkit()->MessageBox(LoadString(ui::kSmscNotSet), ui::Buttons::YesNo,
                                     ui::Icon::Question, "");

    // The component ends while a toolkit is still installed.
    component.SyncExit();
    ui::SetToolkit(nullptr);
    return camera.failed() ? 1 : 0;
}

}  // namespace
}  // namespace revovu

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qt_screenshots FOLDER\n");
        return 2;
    }
    QApplication application(argc, argv);  // the backend works on this thread
    // Lent before Run creates the toolkit, the order the test fixture keeps as well.
    revovu::ui::qt::LendWindowMessages({&revovu::DispatchOneMessage, &revovu::MessageEventFd});
    return revovu::Run(argv[1]);
}
