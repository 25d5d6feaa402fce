// One line on stderr (the journal under systemd) for each outcome. A PIN never reaches it;
// message texts only when asked for.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace revovu::daemon {

class Log {
  public:
    explicit Log(bool withTexts) : withTexts_(withTexts) {}

    void Line(std::string_view text);
    // ": TEXT" when texts are logged, else nothing.
    std::string TextPart(std::string_view text) const;

  private:
    bool withTexts_;
    std::mutex mutex_;
};

}  // namespace revovu::daemon
