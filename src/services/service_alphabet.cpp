/*
 * Maps alphabets to and from their stored numbers and their words through the one table
 * kAlphabets, so a new alphabet needs a row there before it can be loaded, named or listed.
 */
#include "services/service_alphabet.h"

#include <array>

namespace revovu {
namespace {

struct NamedAlphabet {
    pdu::Alphabet alphabet;
    std::string_view name;
};

// Keep the rows in the order of their numbers, since AlphabetNames lists them as they stand, and
// keep the default first, since AlphabetName falls back to the first row for a value it does not
// find.
constexpr std::array<NamedAlphabet, 3> kAlphabets = {{
    {pdu::Alphabet::kDefault, "default"},
    {pdu::Alphabet::kExtended, "extended"},
    {pdu::Alphabet::kAuto, "auto"},
}};

}  // namespace

std::optional<pdu::Alphabet> AlphabetOfNumber(uint32_t number) {
    for (const NamedAlphabet& a : kAlphabets) {
        if (static_cast<uint32_t>(a.alphabet) == number) {
            return a.alphabet;
        }
    }
    return std::nullopt;
}

std::string_view AlphabetName(pdu::Alphabet alphabet) {
    for (const NamedAlphabet& a : kAlphabets) {
        if (a.alphabet == alphabet) {
            return a.name;
        }
    }
    return kAlphabets.front().name;
}

std::optional<pdu::Alphabet> AlphabetOfName(std::string_view name) {
    for (const NamedAlphabet& a : kAlphabets) {
        if (a.name == name) {
            return a.alphabet;
        }
    }
    return std::nullopt;
}

std::vector<std::string> AlphabetNames() {
    std::vector<std::string> names;
    for (const NamedAlphabet& a : kAlphabets) {
        names.emplace_back(a.name);
    }
    return names;
}

}  // namespace revovu
