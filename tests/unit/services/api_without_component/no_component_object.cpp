// The state of a process in which the module has not attached: no component object.
#include "core/component.h"

namespace revovu {
CComponent* TheComponent() {
    return nullptr;
}
}  // namespace revovu
