// The initialisation commands of a port as both initialisation pages show them: a "Modem:"
// list of "User defined" and the predefined modem types under "\Modem Configs", and the
// commands one per line. Choosing a modem shows its commands; editing them makes them the
// user's own again, kept per port under "\Modem Configs\User <port>".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/page.h"

namespace revovu::ui {

inline constexpr size_t kModemChars = 100;
inline constexpr size_t kInitCommandsChars = 10000;

// "User defined", then the types of "Modems" in their order.
std::vector<std::string> ModemChoices();
// The "Init" value of a modem type, one command per line; empty when missing.
std::string ModemInitText(std::string_view modemType);
// What the user typed for the port; empty when missing.
std::string ReadUserInitText(std::string_view portName);
bool WriteUserInitText(std::string_view portName, std::string_view text);

class InitCommandsPage : public Page {
  protected:
    InitCommandsPage();
    // The port's own text and modem, the modem list and the port's user text.
    void ShowInitCommands(std::string_view portName, std::string initText, std::string modem);
    std::string InitText() const { return Text("init"); }
    std::string Modem() const { return Text("modem"); }
    bool StoreUserText(std::string_view portName) const;

  private:
    void OnChanged(const std::string& id) override;
    void OnChosen(const std::string& id) override;

    std::string userText_;
};

}  // namespace revovu::ui
