// A provider's list is read only within the bytes it says it used; a list that breaks a rule
// is refused whole, whatever its sizes and offsets hold.
#include "telephony/country_list_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "telephony/line_types.h"

namespace revovu::telephony {
namespace {

// A well-formed list of two countries, laid out as a provider lays it out (fixed part,
// entries, names), that a case may then spoil.
class ListBytes {
  public:
    // The explicit length 24 keeps the zeros inside the literal, where a plain C string would end
    // at the first one. "Deutschland" takes 11 bytes and a zero, "Österreich" 11 bytes (Ö is two
    // in UTF-8) and a zero, which gives the sizes 12 and 12. A caller that passes its own names
    // must give sizes that add up to their length.
    explicit ListBytes(std::string names = std::string("Deutschland\0Österreich\0", 24),
                       std::vector<uint32_t> nameSizes = {12, 12}) {
        // With two entries the names start at 24 + 2 * 44 = 112 and the whole list is 136 bytes
        // long.
        const std::size_t namesStart = 24 + nameSizes.size() * sizeof(LineCountryEntry);
        bytes_.resize(namesStart + names.size());
        const auto count = static_cast<uint32_t>(nameSizes.size());
        const auto size = static_cast<uint32_t>(bytes_.size());
        // Total, needed and used size agree here, so the list starts out as one that filled its
        // buffer exactly.
        Put(0, LineCountryList{size, size, size, count, count * 44, 24});
        auto nameOffset = static_cast<uint32_t>(namesStart);
        const uint32_t codes[] = {49, 43};
        for (uint32_t i = 0; i < count; ++i) {
            Put(24 + i * 44, LineCountryEntry{i + 1, codes[i % 2], 0, nameSizes[i], nameOffset, 0,
                                              0, 0, 0, 0, 0});
            // Names lie end to end without gaps: the first at 112, the second at 112 + 12 = 124,
            // ending at 136, the last used byte. Growing the last name by one byte is therefore
            // enough to leave the list.
            nameOffset += nameSizes[i];
        }
        std::memcpy(bytes_.data() + namesStart, names.data(), names.size());
    }

    void EditHeader(const std::function<void(LineCountryList&)>& edit) { Edit(0, edit); }
    void EditEntry(std::size_t i, const std::function<void(LineCountryEntry&)>& edit) {
        Edit(24 + i * 44, edit);
    }
    // Counts i from the start of the names, behind two entries, so it fits only a list of two
    // countries. Index 3 is the "t" of "Deutschland".
    void SetNameByte(std::size_t i, char c) {
        bytes_[Get<LineCountryList>(0).countryListOffset + 2 * 44 + i] = std::byte(c);
    }
    const std::vector<std::byte>& bytes() const { return bytes_; }

  private:
    template <typename Structure>
    void Put(std::size_t offset, const Structure& structure) {
        std::memcpy(bytes_.data() + offset, &structure, sizeof structure);
    }
    template <typename Structure>
    Structure Get(std::size_t offset) const {
        // Copied out rather than read in place, since a byte offset promises no alignment for the
        // structure.
        Structure structure;
        std::memcpy(&structure, bytes_.data() + offset, sizeof structure);
        return structure;
    }
    template <typename Structure>
    void Edit(std::size_t offset, const std::function<void(Structure&)>& edit) {
        // The edit works on a copy, which has to be written back to change the list.
        auto structure = Get<Structure>(offset);
        edit(structure);
        Put(offset, structure);
    }

    std::vector<std::byte> bytes_;
};

// Joins name and code into one string, such as "Deutschland 49", so a single comparison covers
// both fields and the order.
std::vector<std::string> Names(const std::vector<Country>& countries) {
    std::vector<std::string> names;
    for (const Country& country : countries) {
        names.push_back(country.name + " " + std::to_string(country.code));
    }
    return names;
}

TEST(CountryListReader, ReadsTheEntriesInTheirOrder) {
    auto countries = ReadCountryList(ListBytes().bytes());
    ASSERT_TRUE(countries);
    EXPECT_EQ(Names(*countries), (std::vector<std::string>{"Deutschland 49", "Österreich 43"}));
}

TEST(CountryListReader, ReadsOnlyTheUsedBytes) {
    ListBytes list;
    std::vector<std::byte> bytes = list.bytes();
    // The buffer grows from 136 to 152 bytes while the used size in the header stays 136, so the
    // 16 added bytes belong to no entry or name.
    bytes.resize(bytes.size() + 16, std::byte{'x'});
    auto countries = ReadCountryList(bytes);
    ASSERT_TRUE(countries);
    EXPECT_EQ(countries->size(), 2u);
}

TEST(CountryListReader, ListWithoutCountriesIsEmpty) {
    // Only the 24 bytes of the fixed part remain, and the entry offset 24 points just behind them.
    // An empty array at the very end is valid, and the result is an empty list, not a refusal.
    auto countries = ReadCountryList(ListBytes("", {}).bytes());
    ASSERT_TRUE(countries);
    EXPECT_TRUE(countries->empty());
}

TEST(CountryListReader, NameEndsAtItsFirstZeroOrAtItsSize) {
    // The first name has a zero inside, the last one none at its end.
    const ListBytes list(std::string("Deutsch\0land\0", 13) + "Österreich", {13, 11});
    // The first name has size 13 but stops after the 7 bytes of "Deutsch". The second fills its 11
    // bytes up to the end of the list, so its size alone must stop the reading.
    auto countries = ReadCountryList(list.bytes());
    ASSERT_TRUE(countries);
    EXPECT_EQ(Names(*countries), (std::vector<std::string>{"Deutsch 49", "Österreich 43"}));
}

TEST(CountryListReader, RefusesAListThatBreaksARule) {
    constexpr uint32_t kHuge = std::numeric_limits<uint32_t>::max();
    using Header = LineCountryList;
    using Entry = LineCountryEntry;
    // Each case breaks a list of 136 bytes. Entries at 60 would end at 60 + 88 = 148. The wrapping
    // cases would pass a check done in 32 bits: offset 0xFFFFFFFF + 88 gives 87, 0x40000000 * 44
    // gives 0, the name offset plus 12 gives 3, and 112 plus the huge name size gives 11. The bar
    // is refused because it separates the countries in the list's text, and 0xE4 because the "s"
    // after it cannot continue a UTF-8 sequence.
    const std::vector<std::pair<const char*, std::function<void(ListBytes&)>>> cases = {
        {"used size beyond the buffer",
         [](ListBytes& l) { l.EditHeader([](Header& h) { h.usedSize += 1; }); }},
        {"used size below the fixed part",
         [](ListBytes& l) { l.EditHeader([](Header& h) { h.usedSize = 23; }); }},
        {"entries past the used bytes",
         [](ListBytes& l) { l.EditHeader([](Header& h) { h.countryListOffset = 60; }); }},
        {"entry array offset wraps",
         [](ListBytes& l) { l.EditHeader([](Header& h) { h.countryListOffset = kHuge; }); }},
        {"more countries than the array holds",
         [](ListBytes& l) { l.EditHeader([](Header& h) { h.numCountries = 3; }); }},
        {"count whose size wraps in 32 bits",
         [](ListBytes& l) { l.EditHeader([](Header& h) { h.numCountries = 0x40000000; }); }},
        {"name past the used bytes",
         [](ListBytes& l) { l.EditEntry(1, [](Entry& e) { e.countryNameSize += 1; }); }},
        {"name offset wraps",
         [](ListBytes& l) { l.EditEntry(0, [](Entry& e) { e.countryNameOffset = kHuge - 8; }); }},
        {"name size wraps",
         [](ListBytes& l) { l.EditEntry(0, [](Entry& e) { e.countryNameSize = kHuge - 100; }); }},
        {"name holding the separator", [](ListBytes& l) { l.SetNameByte(3, '|'); }},
        {"name holding a line end", [](ListBytes& l) { l.SetNameByte(3, '\n'); }},
        {"name holding DEL", [](ListBytes& l) { l.SetNameByte(3, '\x7F'); }},
        {"name that is not UTF-8", [](ListBytes& l) { l.SetNameByte(3, '\xE4'); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        // A fresh list for each case, so that one spoiled field cannot hide whether the next is
        // noticed.
        ListBytes list;
        spoil(list);
        EXPECT_FALSE(ReadCountryList(list.bytes()));
    }
}

TEST(CountryListReader, RefusesBytesShorterThanTheFixedPart) {
    // One byte short of the 24 of the fixed part, so there is no complete header whose sizes could
    // be checked.
    const std::vector<std::byte> bytes(23);
    EXPECT_FALSE(ReadCountryList(bytes));
}

}  // namespace
}  // namespace revovu::telephony
