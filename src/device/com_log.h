// The COM log of one port: a text file of the serial traffic, one time-stamped line per entry.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace revovu {

class ComLog {
  public:
    // An empty name turns logging off.
    void SetFileName(std::string fileName);
    std::string FileName() const;

    // Appends "%m/%d/%Y %H:%M:%S [COM]: " + text (which brings its own line end), as UTF-8:
    // a byte of the text that is not UTF-8 is written as \xNN. False when logging is off, the
    // text is empty or the file cannot be opened.
    bool Append(std::string_view text);

  private:
    mutable std::mutex mutex_;
    std::string fileName_;
};

}  // namespace revovu
