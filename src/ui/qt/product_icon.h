// The product's icon: the desktop theme's "revovu" where one is installed, else one drawn here
// (a message bubble), so the library needs no image files. GUI thread only.
#pragma once

#include <QIcon>

namespace revovu::ui::qt {

QIcon ProductIcon();

}  // namespace revovu::ui::qt
