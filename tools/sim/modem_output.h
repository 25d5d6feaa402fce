// Where the device's bytes go: the echo at once, answers after the configured delay, pushed
// indications behind whatever is already on its way.
#pragma once

#include <string>
#include <string_view>

namespace revovu::sim {

class ModemOutput {
  public:
    virtual ~ModemOutput() = default;
    virtual void Echo(std::string_view bytes) = 0;
    virtual void Answer(std::string_view bytes) = 0;
    virtual void Push(std::string_view bytes) = 0;
};

}  // namespace revovu::sim
