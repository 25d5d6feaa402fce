// The about box: what the product is and who makes it, in a message box of the ui toolkit.
#pragma once

namespace revovu::control {

void ShowAboutBox();

}  // namespace revovu::control
