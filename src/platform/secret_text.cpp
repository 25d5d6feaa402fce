/*
 * Zeroes a string with sodium_memzero, a write the optimiser keeps.
 */
#include "platform/secret_text.h"

#include <sodium.h>

namespace revovu {

void WipeSecret(std::string& secret) {
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace revovu
