// The daemon's names on the bus, shared by the daemon and its clients.
#pragma once

namespace revovu::daemon {

inline constexpr const char* kBusName = "org.revovu.Daemon";
inline constexpr const char* kObjectPath = "/org/revovu/Component";
inline constexpr const char* kComponentInterface = "org.revovu.Component1";
inline constexpr const char* kInboxInterface = "org.revovu.Inbox1";

}  // namespace revovu::daemon
