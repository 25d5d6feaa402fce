/*
 * Seals short secrets into hexadecimal text and opens them again with libsodium's secretbox. Both
 * directions get the key through MachineKeyForUse, which initialises libsodium first; only
 * ProtectData lets it create a missing key file. The sealed bytes are nonce, authentication tag
 * and ciphertext in that order, and UnprotectData relies on this layout.
 */
#include "platform/data_protection.h"

#include <sodium.h>

#include <vector>

#include "platform/data_protection_key.h"
#include "platform/registry_location.h"

namespace revovu {
namespace {

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// libsodium has to be ready before a key is loaded, since making a new one draws random bytes. The
// directory is prepared only with create set, so reading leaves the disk as it is.
bool MachineKeyForUse(bool create, MachineKey& key) {
    if (!SodiumReady()) {
        return false;
    }
    reg::Location location = reg::DatabaseLocation();
    std::string error;
    if (create && !reg::PrepareDirectory(location, error)) {
        return false;
    }
    return LoadMachineKey(MachineKeyPath(), create, key);
}

}  // namespace

std::string MachineKeyPath() {
    std::string database = reg::DatabaseLocation().path;
    return database.empty() ? "" : reg::DirectoryOf(database) + "/machine.key";
}

std::string ProtectData(std::string_view plain) {
    MachineKey key;
    if (!MachineKeyForUse(true, key)) {
        return "";
    }
    // With a 24-byte nonce and a 16-byte tag, a 4-character PIN takes 44 bytes, or 88 hexadecimal
    // digits.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                      plain.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    static const unsigned char kNothing = 0;  // an empty view may hold no pointer at all
    const unsigned char* message =
        plain.empty() ? &kNothing : reinterpret_cast<const unsigned char*>(plain.data());
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, message, plain.size(), nonce,
                          key.data());
    std::string hex(sealed.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), sealed.data(), sealed.size());
    // sodium_bin2hex ends its output with a NUL, which the extra byte made room for and which is
    // not part of the result.
    hex.pop_back();
    return hex;
}

std::optional<std::string> UnprotectData(std::string_view protectedHex) {
    constexpr size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Exactly kOverhead bytes, 80 digits, is allowed: that is a sealed empty text, which comes
    // back as "" and not as nullopt.
    if (protectedHex.size() % 2 != 0 || protectedHex.size() / 2 < kOverhead) {
        return std::nullopt;
    }
    std::vector<unsigned char> sealed(protectedHex.size() / 2);
    size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored, and the whole input must have been consumed, so separators or
    // trailing text are refused.
    if (sodium_hex2bin(sealed.data(), sealed.size(), protectedHex.data(), protectedHex.size(),
                       nullptr, &length, &end) != 0 ||
        length != sealed.size() || end != protectedHex.data() + protectedHex.size()) {
        return std::nullopt;
    }
    MachineKey key;
    if (!MachineKeyForUse(false, key)) {
        return std::nullopt;
    }
    std::string plain(sealed.size() - kOverhead, '\0');
    const unsigned char* nonce = sealed.data();
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key.data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

}  // namespace revovu
