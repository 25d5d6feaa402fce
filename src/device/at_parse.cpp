/*
 * Picks apart the text lines a device answers with and checks numbers and texts. FieldReader walks
 * a line separator by separator, and the quoted-text and header readers are built on it. Most
 * readers give nullopt for input that does not fit, and the views they return point into the
 * caller's text, which must outlive them. Typed numbers are first stripped of punctuation and then
 * checked character by character.
 */
#include "device/at_parse.h"

#include <algorithm>
#include <limits>

namespace revovu::at {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Two decimal digits at position, or -1.
int TwoDigits(std::string_view text, size_t position) {
    // Reads two characters without a bounds check, so the caller must have checked the length.
    if (!IsDigit(text[position]) || !IsDigit(text[position + 1])) {
        return -1;
    }
    return (text[position] - '0') * 10 + (text[position + 1] - '0');
}

// Indexes up to position 17, so the length must be checked first. The accepted shape is
// "24/05/01,10:30:00+08".
bool HasSeparators(std::string_view text) {
    return text[2] == '/' && text[5] == '/' && text[8] == ',' && text[11] == ':' &&
           text[14] == ':' && (text[17] == '+' || text[17] == '-');
}

}  // namespace

bool HasOk(std::string_view response) {
    return response.find(kOk) != std::string_view::npos;
}

std::optional<std::string_view> AfterPrefix(std::string_view text, std::string_view prefix,
                                            size_t skip) {
    size_t found = text.find(prefix);
    if (found == std::string_view::npos) {
        return std::nullopt;
    }
    // skip counts from the start of the prefix, not its end: prefix "+CSQ:" with skip 5 turns
    // "+CSQ: 17" into " 17". The clamp matters because substr throws when it starts past the end.
    return text.substr(std::min(found + skip, text.size()));
}

// Leading blanks and one sign are accepted and reading stops at the first non-digit: "-12abc"
// gives -12, a lone "+" gives nullopt.
std::optional<int32_t> ReadNumber(std::string_view text) {
    size_t position = text.find_first_not_of(" \t\r\n\v\f");
    if (position == std::string_view::npos) {
        return std::nullopt;
    }
    bool negative = text[position] == '-';
    if (text[position] == '-' || text[position] == '+') {
        ++position;
    }
    std::string_view digits = LeadingDigits(text.substr(position));
    if (digits.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Checked after each digit so that a long run of digits cannot overflow the 64-bit value.
        // The extra 1 lets 2147483648 through for -2147483648; without a minus sign it is refused
        // below.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

std::string_view LeadingDigits(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && IsDigit(text[end])) {
        ++end;
    }
    return text.substr(0, end);
}

std::string DigitsOnly(std::string_view text) {
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), IsDigit);
    return digits;
}

std::string ReplaceChar(std::string_view text, char from, char to) {
    std::string result(text);
    std::replace(result.begin(), result.end(), from, to);
    return result;
}

std::string RemoveChar(std::string_view text, char c) {
    std::string result;
    std::copy_if(text.begin(), text.end(), std::back_inserter(result),
                 [c](char x) { return x != c; });
    return result;
}

std::optional<std::string_view> QuotedText(std::string_view text) {
    FieldReader reader(text);
    if (!reader.SkipPast('"')) {
        return std::nullopt;
    }
    return reader.UpTo('"');
}

std::optional<std::string_view> FieldReader::UpTo(char separator) {
    return UpTo(std::string_view(&separator, 1));
}

std::optional<std::string_view> FieldReader::UpTo(std::string_view separator) {
    size_t found = text_.find(separator, position_);
    // On failure the position stays put, so the caller can still try another separator from the
    // same place.
    if (found == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view field = text_.substr(position_, found - position_);
    position_ = found + separator.size();
    return field;
}

bool FieldReader::SkipPast(char separator) {
    return UpTo(separator).has_value();
}

bool FieldReader::SkipPast(std::string_view separator) {
    return UpTo(separator).has_value();
}

void FieldReader::Advance(size_t count) {
    // Stops at the end of the text, so a later UpTo finds nothing there instead of starting beyond
    // it.
    position_ = std::min(position_ + count, text_.size());
}

std::string WithInternationalPlus(std::string number, std::string_view type) {
    // "4930" with type "145" becomes "+4930"; an empty number stays empty, and an existing plus is
    // not doubled.
    if (type == "145" && !number.empty() && number.front() != '+') {
        number.insert(number.begin(), '+');
    }
    return number;
}

// An empty number passes, so callers that need one must test for that themselves, as
// EntryFromRecord does.
bool IsNumberText(std::string_view number, bool semiOctetLetters) {
    for (size_t i = 0; i < number.size(); ++i) {
        char c = number[i];
        bool allowed = IsDigit(c) || c == '*' || c == '#' || (c == '+' && i == 0) ||
                       (semiOctetLetters && c >= 'a' && c <= 'c');
        if (!allowed) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> TypedNumber(std::string_view typed, bool semiOctetLetters) {
    std::string number;
    // Punctuation goes before the check, since a plus is allowed only in first place: " +49 (30)
    // 12-34" becomes "+49301234".
    std::copy_if(typed.begin(), typed.end(), std::back_inserter(number), [](char c) {
        return std::string_view(" -.()").find(c) == std::string_view::npos;
    });
    if (!IsNumberText(number, semiOctetLetters)) {
        return std::nullopt;
    }
    return number;
}

// Text that is no number comes back exactly as typed, punctuation included.
std::string CleanedNumber(std::string_view typed) {
    return TypedNumber(typed, true).value_or(std::string(typed));
}

bool IsLineText(std::string_view text, std::string_view allowedControls) {
    return std::all_of(text.begin(), text.end(), [allowedControls](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would count as
        // control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        const bool control = byte < 0x20 || byte == 0x7F;
        return !control || allowedControls.find(c) != std::string_view::npos;
    });
}

bool IsSafeQuotedText(std::string_view text) {
    // A quotation mark inside the text would end the quoted field early.
    return IsLineText(text) && text.find('"') == std::string_view::npos;
}

// Gives nullopt without a first comma or when the time stamp's quote is not closed. A line without
// a second comma or an opening quote still gives the originator, with no time stamp.
std::optional<TextHeaderFields> ReadTextHeaderFields(std::string_view line) {
    FieldReader reader(line);
    std::optional<std::string_view> originator = reader.UpTo(',');
    if (!originator) {
        return std::nullopt;
    }
    TextHeaderFields fields;
    fields.originator = RemoveChar(Trim(*originator), '"');
    fields.timeStampField = reader.SkipPast(',');
    if (!fields.timeStampField || !reader.SkipPast('"')) {
        return fields;
    }
    // Read up to the quote, not a comma, because the time stamp contains a comma itself.
    fields.timeStamp = reader.UpTo('"');
    if (!fields.timeStamp) {
        return std::nullopt;
    }
    return fields;
}

bool ParseTextTimeStamp(std::string_view text, OleDate& date, int32_t& zoneQuarters) {
    constexpr size_t kLength = 20;
    // The length test must come first: the separator and digit helpers index without checking.
    if (text.size() != kLength || !HasSeparators(text)) {
        return false;
    }
    int year = TwoDigits(text, 0);
    int month = TwoDigits(text, 3);
    int day = TwoDigits(text, 6);
    int hour = TwoDigits(text, 9);
    int minute = TwoDigits(text, 12);
    int second = TwoDigits(text, 15);
    int zone = TwoDigits(text, 18);
    // One -1 from TwoDigits makes the minimum negative, so a single test covers all seven fields.
    if (std::min({year, month, day, hour, minute, second, zone}) < 0) {
        return false;
    }
    // Only 99 falls in the 1900s: 99 gives 1999, 24 gives 2024.
    year += (year == 99) ? 1900 : 2000;
    date = OleDate::FromFields(year, month, day, hour, minute, second);
    // The zone is handed back with its sign and not applied to the date: "-04" gives -4 and leaves
    // the hour as written.
    zoneQuarters = text[17] == '-' ? -zone : zone;
    return true;
}

}  // namespace revovu::at
