// A character set of AT+CSCS the device works in for a while: a message or a phonebook text
// that the device's own set cannot carry travels in another, and the own set comes back after.
#pragma once

#include <string>
#include <string_view>

namespace revovu {

class CGsmDevice;

// For as long as it lives, the device works in the set, its own set put back afterwards. A
// device whose own set is not known yet is asked for it first; one that cannot say (or whose
// set could not be named in a command) is left as it is, since nothing could put it back.
class CharacterSetScope {
  public:
    CharacterSetScope(CGsmDevice& device, std::string_view set);
    ~CharacterSetScope();
    CharacterSetScope(const CharacterSetScope&) = delete;
    CharacterSetScope& operator=(const CharacterSetScope&) = delete;

    // The device works in the set: it was in it already, or it took it.
    bool InForce() const { return inForce_; }

  private:
    CGsmDevice& device_;
    std::string own_;  // the set to put back; empty when none was changed
    bool inForce_ = false;
};

}  // namespace revovu
