// The real provider through the stubs: the country list in the reader's language, the size
// rule of lineGetCountry, its refusals, the connection, and the functions it does not offer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "telephony/country_list.h"
#include "telephony/country_list_reader.h"
#include "telephony/line_stubs.h"

namespace revovu::telephony {
namespace {

// Sets the locale variables of one case and puts the test's own back afterwards.
class Language {
  public:
    // The old values are saved before the first change. They are copied into strings because the
    // pointer from getenv need not survive a later setenv.
    Language(const char* lcAll, const char* lcMessages, const char* lang) {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            const char* value = getenv(kVariables[i]);
            // An unset variable is kept apart from one set to an empty string, so the destructor
            // can restore either state.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        Set(kVariables[0], lcAll);
        Set(kVariables[1], lcMessages);
        Set(kVariables[2], lang);
    }
    // Runs also when a failed ASSERT leaves the test early, so one case's language does not leak
    // into the next.
    ~Language() {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            Set(kVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        }
    }

  private:
    // The order matches the constructor's arguments, and saved_ uses the same indexes.
    static constexpr std::array<const char*, 3> kVariables = {"LC_ALL", "LC_MESSAGES", "LANG"};
    static void Set(const char* variable, const char* value) {
        // A null value removes the variable; the 1 lets setenv replace a value that is already
        // there.
        value ? setenv(variable, value, 1) : unsetenv(variable);
    }
    std::vector<std::optional<std::string>> saved_;
};

// Cuts the text at its bars, which end an entry rather than stand between two: "Germany
// (49)|France (33)|" gives two entries. Text after the last bar is dropped, and an empty text
// gives no entries.
std::vector<std::string> Entries(const std::string& list) {
    std::vector<std::string> entries;
    for (std::size_t start = 0, bar; (bar = list.find('|', start)) != std::string::npos;
         start = bar + 1) {
        entries.push_back(list.substr(start, bar - start));
    }
    return entries;
}

bool Lists(const std::vector<std::string>& entries, const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// A buffer for lineGetCountry: totalSize bytes for the provider, then a marker it must leave.
class CountryBuffer {
  public:
    static constexpr std::size_t kCanary = 64;
    // The provider's part is filled with 0xA5 too, so the fields it leaves unwritten do not happen
    // to read as zero. Only totalSize is set, as the caller's side of the call.
    explicit CountryBuffer(uint32_t totalSize) : bytes_(totalSize + kCanary, std::byte{0xA5}) {
        list().totalSize = totalSize;
    }
    // A view into bytes_, not a copy: what the provider writes through it is what Given() and
    // CanaryIntact() look at.
    LineCountryList& list() { return *reinterpret_cast<LineCountryList*>(bytes_.data()); }
    // Leaves the marker out, so a reader is handed exactly the totalSize bytes the provider was
    // given.
    std::span<const std::byte> Given() const { return {bytes_.data(), list_size()}; }
    bool CanaryIntact() const {
        return std::all_of(bytes_.end() - kCanary, bytes_.end(),
                           [](std::byte b) { return b == std::byte{0xA5}; });
    }

  private:
    std::size_t list_size() const { return bytes_.size() - kCanary; }
    std::vector<std::byte> bytes_;  // new gives it the alignment of any structure
};

TEST(ProviderCountryList, NamesCountriesInTheReadersLanguage) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* germany;
        const char* britain;
    };
    // The rows fix which variable wins: LC_ALL before LC_MESSAGES before LANG. "de_AT.UTF-8@euro"
    // shows that region, character set and modifier do not keep German from being chosen, and that
    // LC_MESSAGES beats an English LANG. "C" and no variable at all both give English.
    const std::vector<Case> cases = {
        {nullptr, nullptr, "de_DE.UTF-8", "Deutschland (49)", "Vereinigtes Königreich (44)"},
        {nullptr, nullptr, "en_US.UTF-8", "Germany (49)", "United Kingdom (44)"},
        {nullptr, "de_AT.UTF-8@euro", "en_GB.UTF-8", "Deutschland (49)",
         "Vereinigtes Königreich (44)"},
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "Germany (49)", "United Kingdom (44)"},
        {nullptr, nullptr, "C", "Germany (49)", "United Kingdom (44)"},
        {nullptr, nullptr, nullptr, "Germany (49)", "United Kingdom (44)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " +
                     (c.lcMessages ? c.lcMessages : "-") + " " + (c.lang ? c.lang : "-"));
        // Must exist before the list is fetched and last until the checks are done; it puts the
        // variables back at the end of each round.
        const Language language(c.lcAll, c.lcMessages, c.lang);
        const std::string list = CountryListText();
        ASSERT_FALSE(list.empty());
        // The last entry needs its closing bar as well, or Entries() would lose it.
        EXPECT_EQ(list.back(), '|');
        const auto entries = Entries(list);
        EXPECT_GT(entries.size(), 200u);
        EXPECT_TRUE(Lists(entries, c.germany)) << list;
        EXPECT_TRUE(Lists(entries, c.britain)) << list;
    }
}

TEST(ProviderCountryList, ComesInTheOrderOfTheNamesInTheReadersLanguage) {
    const Language german(nullptr, nullptr, "de_DE.UTF-8");
    const auto entries = Entries(CountryListText());
    // In German "Ä" sorts with "A", not after "Z".
    const auto egypt = std::find(entries.begin(), entries.end(), "Ägypten (20)");
    const auto albania = std::find(entries.begin(), entries.end(), "Albanien (355)");
    // Both must be found before their positions are compared, since a missing entry would give the
    // end position and a misleading result.
    ASSERT_NE(egypt, entries.end());
    ASSERT_NE(albania, entries.end());
    EXPECT_LT(egypt, albania);
    // "Af" comes before the "Äg" of "Ägypten", so sorting "Ä" with "A" must not push it to the
    // front.
    EXPECT_EQ(entries.front(), "Afghanistan (93)");
}

TEST(ProviderCountryList, TextIsTheEntriesInTheOrderLineGetCountryGivesThem) {
    // Holds for the direct calls and for CountryListText() alike, so both sides of the comparison
    // are in one language.
    const Language english(nullptr, nullptr, "en_US.UTF-8");
    // Asks in two steps: a buffer of only the fixed part brings back neededSize, and a second
    // buffer of that size takes the whole list.
    CountryBuffer first(sizeof(LineCountryList));
    ASSERT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &first.list()), kLineOk);
    CountryBuffer whole(first.list().neededSize);
    ASSERT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &whole.list()), kLineOk);
    const auto countries = ReadCountryList(whole.Given());
    ASSERT_TRUE(countries);
    std::string expected;
    for (const Country& country : *countries) {
        // Builds the text's form by hand, such as "Germany (49)|", from the entries in the order
        // they were read. A different order or a missing country on either side makes the strings
        // differ.
        expected += country.name + " (" + std::to_string(country.code) + ")|";
    }
    EXPECT_EQ(CountryListText(), expected);
}

TEST(ProviderLineGetCountry, FirstCallOfTheFixedSizeLearnsTheSizeThatSecondCallFillsExactly) {
    CountryBuffer first(sizeof(LineCountryList));
    ASSERT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &first.list()), kLineOk);
    const uint32_t needed = first.list().neededSize;
    // The entries alone take 44 bytes each, so more than 200 countries need over 8800 bytes even
    // before their names.
    EXPECT_GT(needed, 200 * sizeof(LineCountryEntry));
    // A list that does not fit is still a success: only the fixed part counts as used and no
    // country is reported, so the caller has to compare neededSize with its buffer rather than
    // rely on the result code.
    EXPECT_EQ(first.list().usedSize, sizeof(LineCountryList));
    EXPECT_EQ(first.list().numCountries, 0u);
    EXPECT_TRUE(first.CanaryIntact());

    // One missing byte must give no countries at all, not a list cut short, and the needed size
    // must stay the same.
    CountryBuffer short_by_one(needed - 1);
    ASSERT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &short_by_one.list()), kLineOk);
    EXPECT_EQ(short_by_one.list().neededSize, needed);
    EXPECT_EQ(short_by_one.list().numCountries, 0u);
    EXPECT_TRUE(short_by_one.CanaryIntact());

    CountryBuffer exact(needed);
    ASSERT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &exact.list()), kLineOk);
    EXPECT_EQ(exact.list().neededSize, needed);
    EXPECT_EQ(exact.list().usedSize, needed);
    EXPECT_GT(exact.list().numCountries, 200u);
    EXPECT_TRUE(exact.CanaryIntact());
    // The reader checks sizes, offsets and names on its own, so its agreement on the count shows
    // that the filled buffer is well formed.
    const auto countries = ReadCountryList(exact.Given());
    ASSERT_TRUE(countries);
    EXPECT_EQ(countries->size(), exact.list().numCountries);
}

TEST(ProviderLineGetCountry, OneCountryByItsIdLinksToTheNextOfTheWholeList) {
    CountryBuffer first(sizeof(LineCountryList));
    ASSERT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &first.list()), kLineOk);
    CountryBuffer whole(first.list().neededSize);
    ASSERT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &whole.list()), kLineOk);
    std::vector<LineCountryEntry> entries(whole.list().numCountries);
    // The entries are copied from the offset the provider reports, not from an assumed place
    // behind the fixed part.
    std::memcpy(entries.data(), whole.Given().data() + whole.list().countryListOffset,
                entries.size() * sizeof(LineCountryEntry));
    ASSERT_GT(entries.size(), 1u);
    // A next id of 0 marks the end of the chain.
    EXPECT_EQ(entries.back().nextCountryId, 0u);
    // Taken from the middle because the last entry links to 0 and could not show a link to another
    // country.
    const LineCountryEntry& wanted = entries[entries.size() / 2];

    CountryBuffer one(1024);
    ASSERT_EQ(lineGetCountry(wanted.countryId, kLineApiVersion, &one.list()), kLineOk);
    ASSERT_EQ(one.list().numCountries, 1u);
    LineCountryEntry entry;
    std::memcpy(&entry, one.Given().data() + one.list().countryListOffset, sizeof entry);
    EXPECT_EQ(entry.countryId, wanted.countryId);
    EXPECT_EQ(entry.countryCode, wanted.countryCode);
    // Though the answer holds a single country, its link is the one from the whole list. A caller
    // can thus walk the countries one by one, asking for each next id until it is 0.
    EXPECT_EQ(entry.nextCountryId, entries[entries.size() / 2 + 1].countryId);
}

TEST(ProviderLineGetCountry, RefusesWhatItCannotAnswer) {
    CountryBuffer buffer(4096);
    EXPECT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, nullptr), kLineErrInvalPointer);
    EXPECT_EQ(lineGetCountry(kAllCountries, 0x00040000, &buffer.list()),
              kLineErrIncompatibleApiVersion);
    EXPECT_EQ(lineGetCountry(kAllCountries, 0x00010003, &buffer.list()),
              kLineErrIncompatibleApiVersion);
    // The number asked for is a country id, yet an unknown one is answered with the error for an
    // invalid country code.
    EXPECT_EQ(lineGetCountry(100000, kLineApiVersion, &buffer.list()), kLineErrInvalCountryCode);
    // One byte less than the fixed part is an error, unlike a buffer that merely lacks room for
    // the countries, which succeeds and reports the needed size.
    CountryBuffer tooSmall(sizeof(LineCountryList) - 1);
    EXPECT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &tooSmall.list()),
              kLineErrStructureTooSmall);
    EXPECT_TRUE(tooSmall.CanaryIntact());
}

// Does nothing, but has to be there: lineInitialize refuses a null callback.
void IgnoreEvent(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}

TEST(ProviderConnection, OpensWithoutLineDevicesAndClosesOnce) {
    LineAppHandle app = 0;
    // Starts at 99 so that the 0 expected below must have been written by the call.
    uint32_t devices = 99;
    ASSERT_EQ(lineInitialize(&app, nullptr, IgnoreEvent, "revovu", &devices), kLineOk);
    EXPECT_NE(app, 0u);
    EXPECT_EQ(devices, 0u);
    LineAppHandle second = 0;
    // A second connection is opened while the first is still open, so the two handles must differ
    // and closing one must leave the other usable.
    ASSERT_EQ(lineInitialize(&second, nullptr, IgnoreEvent, "revovu", &devices), kLineOk);
    EXPECT_NE(second, app);
    EXPECT_EQ(lineShutdown(app), kLineOk);
    // The variable still holds the old number, but the first shutdown has used the handle up.
    EXPECT_EQ(lineShutdown(app), kLineErrInvalAppHandle);
    EXPECT_EQ(lineShutdown(second), kLineOk);
    // 0 is no valid handle, which is why a successful lineInitialize must not give it out.
    EXPECT_EQ(lineShutdown(0), kLineErrInvalAppHandle);
    EXPECT_EQ(lineInitialize(nullptr, nullptr, IgnoreEvent, "revovu", &devices),
              kLineErrInvalPointer);
    EXPECT_EQ(lineInitialize(&app, nullptr, nullptr, "revovu", &devices), kLineErrInvalPointer);
}

TEST(ProviderConnection, FunctionsItDoesNotOfferAreUnavailableAndTheOthersStillWork) {
    LineHandle line = 0;
    uint32_t version = 0;
    // Asks twice, so an answer that changed between a function's first and second call would show.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(lineOpen(1, 0, &line, kLineApiVersion, 0, 0, 0, 0, nullptr),
                  kLineErrOperationUnavail);
        EXPECT_EQ(lineNegotiateAPIVersion(1, 0, kOldestLineApiVersion, kLineApiVersion, &version,
                                          nullptr),
                  kLineErrOperationUnavail);
        EXPECT_EQ(lineGetDevCaps(1, 0, kLineApiVersion, 0, nullptr), kLineErrOperationUnavail);
    }
    // Comes after the refusals on purpose: functions that are unavailable must not spoil those the
    // provider does offer.
    CountryBuffer buffer(sizeof(LineCountryList));
    EXPECT_EQ(lineGetCountry(kAllCountries, kLineApiVersion, &buffer.list()), kLineOk);
    EXPECT_GT(buffer.list().neededSize, sizeof(LineCountryList));
}

}  // namespace
}  // namespace revovu::telephony
