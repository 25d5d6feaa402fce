// Reading a channel's COM log back in tests.
#pragma once

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "device/serial_port.h"

namespace revovu::test {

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
