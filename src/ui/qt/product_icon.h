// The product's icon: the desktop theme's "revovu" where one is installed, else one drawn here
// (a message bubble), so the library needs no image files. GUI thread only.
#pragma once

#include <QIcon>

namespace revovu::ui::qt {

// The name the dialog layer gives the product's image, and the theme's name for it.
inline constexpr const char* kProductIconName = "revovu";

QIcon ProductIcon();

}  // namespace revovu::ui::qt
