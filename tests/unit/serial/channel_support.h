// What the channel tests share: a channel set up for quick tests, and its COM log read back.
#pragma once

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "device/serial_port.h"
#include "temp_registry.h"

namespace revovu::test {

// Shortens the settle delays and gives the channel a COM log in the registry's directory;
// answers the log's path.
inline std::string PrepareChannel(TempRegistry& registry, CSerialPort& port,
                                  const std::string& portName) {
    registry.SetTiming("DTR Settle", 0);
    registry.SetTiming("Disconnect Settle", 0);
    std::string logPath = registry.dir() + "/com.log";
    port.SetComLogFile(logPath);
    port.SetPortName(portName);
    return logPath;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

// The start of a log line for one step, as the channel writes it after its time stamp.
inline std::string LogLineStart(const CSerialPort& port, const std::string& operation,
                                const std::string& text) {
    return " [COM]: " + operation + "(" + port.GetPortName() + "): " + text;
}

inline std::string LogLine(const CSerialPort& port, const std::string& operation,
                           const std::string& text) {
    return LogLineStart(port, operation, text) + "\n";
}

}  // namespace revovu::test
