#include "control/about_box.h"

#include "platform/string_table.h"
#include "platform/ui_toolkit.h"

namespace revovu::control {
namespace {

constexpr unsigned kAboutProduct = 240;  // the sentence naming the product
constexpr unsigned kAboutMaker = 241;    // the maker's line

}  // namespace

void ShowAboutBox() {
    ui::CurrentToolkit()->MessageBox(LoadString(kAboutProduct) + "\n\n" + LoadString(kAboutMaker),
                                     ui::Buttons::Ok, ui::Icon::Information, "");
}

}  // namespace revovu::control
