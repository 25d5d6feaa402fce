// The process's local time zone set to a POSIX TZ text while the object lives; child
// processes started meanwhile inherit it.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace revovu::test {

// Central European time with its summer time, and New York's, written out so that no zone
// database is needed.
inline constexpr const char* kBerlinZone = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr const char* kNewYorkZone = "EST5EDT,M3.2.0,M11.1.0";

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = getenv("TZ")) {
            previous_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> previous_;
};

}  // namespace revovu::test
