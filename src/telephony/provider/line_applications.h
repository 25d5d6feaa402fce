// The applications connected to the provider, by the handles lineInitialize gave them.
#pragma once

#include "telephony/line_types.h"

namespace revovu::telephony::provider {

LineAppHandle ConnectApplication();
// False for a handle that is not connected (never given, or shut down already).
bool DisconnectApplication(LineAppHandle app);

}  // namespace revovu::telephony::provider
