/*
 * Copies the fixed header out of the raw bytes, checks the used size it claims, then reads entries
 * and names through a view narrowed to that size. The view's reads check nothing themselves, so a
 * range test has to come before each of them.
 */
#include "telephony/country_list_reader.h"

#include <cstring>
#include <string_view>

#include "platform/utf8.h"
#include "telephony/line_types.h"

namespace revovu::telephony {
namespace {

// The used bytes of a list, read only within them.
class UsedBytes {
  public:
    explicit UsedBytes(std::span<const std::byte> used) : used_(used) {}

    // Subtracting after the first test avoids a sum that could wrap: of 100 used bytes, offset 90
    // with size 20 fails because 20 > 10.
    bool Holds(uint64_t offset, uint64_t size) const {
        return offset <= used_.size() && size <= used_.size() - offset;
    }

    template <typename Structure>
    Structure Read(uint64_t offset) const {
        Structure structure;
        // Copying works at any offset, aligned or not; the provider chooses it.
        std::memcpy(&structure, used_.data() + offset, sizeof structure);
        return structure;
    }

    // A text of the given size with its terminating zero; it ends at its first zero.
    std::string_view Text(uint64_t offset, uint64_t size) const {
        std::string_view text(reinterpret_cast<const char*>(used_.data() + offset), size);
        return text.substr(0, text.find('\0'));
    }

  private:
    std::span<const std::byte> used_;
};

bool IsListableName(std::string_view name) {
    if (!IsValidUtf8(name)) {
        return false;
    }
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the test
        // against 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '|') {
            return false;
        }
    }
    return true;
}

std::optional<Country> ReadCountry(const UsedBytes& used, const LineCountryEntry& entry) {
    if (!used.Holds(entry.countryNameOffset, entry.countryNameSize)) {
        return std::nullopt;
    }
    const std::string_view name = used.Text(entry.countryNameOffset, entry.countryNameSize);
    if (!IsListableName(name)) {
        return std::nullopt;
    }
    return Country{std::string(name), entry.countryCode};
}

}  // namespace

std::optional<std::vector<Country>> ReadCountryList(std::span<const std::byte> list) {
    if (list.size() < sizeof(LineCountryList)) {
        return std::nullopt;
    }
    const auto header = UsedBytes(list).Read<LineCountryList>(0);
    if (header.usedSize < sizeof(LineCountryList) || header.usedSize > list.size()) {
        return std::nullopt;
    }
    const UsedBytes used(list.first(header.usedSize));
    // Widened before multiplying: 97612894 entries of 44 bytes would wrap to 40 in 32 bits.
    const uint64_t entryBytes = uint64_t{header.numCountries} * sizeof(LineCountryEntry);
    // This also bounds the reserve below by the bytes really present. A header with no entries
    // passes and gives an empty vector, not nullopt.
    if (entryBytes > header.countryListSize ||
        !used.Holds(header.countryListOffset, header.countryListSize)) {
        return std::nullopt;
    }
    std::vector<Country> countries;
    countries.reserve(header.numCountries);
    for (uint64_t i = 0; i < header.numCountries; ++i) {
        const auto entry =
            used.Read<LineCountryEntry>(header.countryListOffset + i * sizeof(LineCountryEntry));
        auto country = ReadCountry(used, entry);
        if (!country) {
            return std::nullopt;
        }
        countries.push_back(std::move(*country));
    }
    return countries;
}

}  // namespace revovu::telephony
