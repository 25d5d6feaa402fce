// The machine key file behind ProtectData.
#pragma once

#include <sodium.h>

#include <array>
#include <string>

namespace revovu {

// Wiped when it goes out of scope.
class MachineKey {
  public:
    MachineKey() = default;
    ~MachineKey() { sodium_memzero(bytes_.data(), bytes_.size()); }
    MachineKey(const MachineKey&) = delete;
    MachineKey& operator=(const MachineKey&) = delete;

    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }
    static constexpr size_t size() { return crypto_secretbox_KEYBYTES; }

  private:
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes_{};
};

// Reads the key from path. With create set, a missing file is made first: written in full
// under a temporary name, then linked to path, so that of several processes making it at
// once one wins and all read the same key. The file must be a regular file of the right
// size that belongs to this user and is readable by no one else.
bool LoadMachineKey(const std::string& path, bool create, MachineKey& key);

}  // namespace revovu
