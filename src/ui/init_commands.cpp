/*
 * Keeps modem initialisation commands in the registry, where each modem and each port's own text
 * has a subkey with an Init value, and lets a page switch between them. The person's text lives in
 * userText_ from ShowInitCommands on and follows every edit, so choosing a modem does not lose it.
 * It reaches the registry only when StoreUserText is called.
 */
#include "ui/init_commands.h"

#include "platform/name_list.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/timing.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

// Must match ModemChoices, which puts this entry before the modems.
constexpr int32_t kUserDefinedItem = 0;

std::string ModemConfigsPath() {
    return std::string(kComponentKey) + "\\Modem Configs";
}

std::string UserKeyPath(std::string_view portName) {
    // For COM3 the path ends in "\Modem Configs\User COM3".
    return ModemConfigsPath() + "\\User " + std::string(portName);
}

std::string ReadInit(const std::string& keyPath) {
    std::string text;
    // A key that cannot be opened gives an empty text, not an error.
    if (auto key = reg::Key::Open(reg::Root::LocalMachine, keyPath)) {
        key->ReadString("Init", text);
    }
    return text;
}

std::string LinesFromPipes(std::string_view text) {
    std::string lines;
    for (char c : text) {
        // "A|B" becomes A and B on two lines. Text without a pipe passes unchanged, so the
        // person's own lines can go through here too.
        lines += c == '|' ? std::string("\r\n") : std::string(1, c);
    }
    return lines;
}

}  // namespace

std::vector<std::string> ModemChoices() {
    std::vector<std::string> choices = {LoadString(kUserDefined)};
    std::string modems;
    if (auto key = reg::Key::Open(reg::Root::LocalMachine, ModemConfigsPath())) {
        key->ReadString("Modems", modems, reg::kListBuffer);
    }
    for (std::string& modem : SplitNameList(modems)) {
        choices.push_back(std::move(modem));
    }
    return choices;
}

std::string ModemInitText(std::string_view modemType) {
    return ReadInit(ModemConfigsPath() + "\\" + std::string(modemType));
}

std::string ReadUserInitText(std::string_view portName) {
    return ReadInit(UserKeyPath(portName));
}

bool WriteUserInitText(std::string_view portName, std::string_view text) {
    auto key = reg::Key::Create(reg::Root::LocalMachine, UserKeyPath(portName));
    return key && key->WriteString("Init", text);
}

InitCommandsPage::InitCommandsPage() : Page(LoadString(kInitTitle)) {
    Add(TextControl("intro", LoadString(kInitIntro)));
    Add(ComboBoxControl("modem", LoadString(kModemLabel), kModemChars));
    Add(MultiLineControl("init", LoadString(kInitCommandsLabel), kInitCommandsChars));
}

void InitCommandsPage::ShowInitCommands(std::string_view portName, std::string initText,
                                        std::string modem) {
    // The stored text may differ from initText, which is what the port uses now and what the field
    // shows.
    userText_ = ReadUserInitText(portName);
    SetText("init", std::move(initText));
    SetItems("modem", ModemChoices());
    ShowComboText("modem", std::move(modem));
}

bool InitCommandsPage::StoreUserText(std::string_view portName) const {
    return WriteUserInitText(portName, userText_);
}

void InitCommandsPage::OnChanged(const std::string& id) {
    if (id != "init") {
        return;
    }
    userText_ = Text("init");
    // Once edited, the commands no longer belong to the chosen modem, so the box goes back to the
    // user-defined entry.
    Select("modem", kUserDefinedItem);
    SetModified(true);
}

void InitCommandsPage::OnChosen(const std::string& id) {
    if (id != "modem") {
        return;
    }
    const int32_t modem = Selected("modem");
    const std::string shown = modem == kUserDefinedItem ? userText_ : ModemInitText(Text("modem"));
    SetText("init", LinesFromPipes(shown));
}

}  // namespace revovu::ui
