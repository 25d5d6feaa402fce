// The few searches every parser of an AT response makes: find a prefix and the text after it,
// walk fields up to a separator, trim, read a number, take a quoted field. All searches are
// plain and case-sensitive, from the start of the text; a missing separator is a failure
// (nullopt), never a guess. Also the checks that keep outside input from changing a command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ole_date.h"
#include "platform/text_trim.h"

namespace revovu::at {

// The text after a prefix begins this many characters after the prefix's start: past a
// five-letter prefix and its blank ("+CSQ: "), or past a six-letter prefix alone ("+CGMI:").
inline constexpr size_t kPrefixSkip = 6;

inline constexpr std::string_view kOk = "OK\r";
inline constexpr char kCtrlZ = 26;
inline constexpr char kEscape = 27;

// The common success test: the response contains "OK\r" anywhere.
bool HasOk(std::string_view response);

// The text from skip characters after the first occurrence of prefix (empty when the text ends
// before that); nullopt when the prefix does not occur.
std::optional<std::string_view> AfterPrefix(std::string_view text, std::string_view prefix,
                                            size_t skip = kPrefixSkip);

// The library's trim, for the device parsers as for everyone else.
using revovu::Trim;
using revovu::TrimLeft;
using revovu::TrimRight;

// A decimal number as "%d" reads it: leading white space, an optional sign, then digits up to
// the first other character. nullopt without a digit or beyond the 32-bit range.
std::optional<int32_t> ReadNumber(std::string_view text);
// The leading run of the characters 0 to 9.
std::string_view LeadingDigits(std::string_view text);
// Only the characters 0 to 9 of the text, in order.
std::string DigitsOnly(std::string_view text);

// Every from replaced by to; every c removed.
std::string ReplaceChar(std::string_view text, char from, char to);
std::string RemoveChar(std::string_view text, char c);
// The text between the first and the second double quote; nullopt when either is missing.
std::optional<std::string_view> QuotedText(std::string_view text);

// A cursor over a response. Each step looks from the current position on; a step that does
// not find its separator fails and leaves the position where it was.
class FieldReader {
  public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    // The text up to the next separator; the position moves past the separator.
    std::optional<std::string_view> UpTo(char separator);
    std::optional<std::string_view> UpTo(std::string_view separator);
    // Moves past the next separator.
    bool SkipPast(char separator);
    bool SkipPast(std::string_view separator);
    // Moves on by count characters, at most to the end.
    void Advance(size_t count);

    std::string_view Rest() const { return text_.substr(position_); }
    bool AtEnd() const { return position_ >= text_.size(); }
    // The next character, or 0 at the end.
    char Peek() const { return AtEnd() ? '\0' : text_[position_]; }

  private:
    std::string_view text_;
    size_t position_ = 0;
};

// The type-of-address rule of "+CSCA:" and "+CPBR:" (GSM 04.08 10.5.4.7): with type "145"
// (international) a number that does not begin with "+" gets one in front.
std::string WithInternationalPlus(std::string number, std::string_view type);

// Only characters a dialled number holds: digits, '*', '#', one '+' in front only, and with
// semiOctetLetters also 'a' to 'c' (GSM 04.08 10.5.4.7 BCD values 1100 to 1110). An empty
// number passes: whether it is allowed is the caller's rule.
bool IsNumberText(std::string_view number, bool semiOctetLetters = false);
// A number as a person types it, from a host or the registry: the separators blank, '-', '.',
// '(' and ')' dropped, then IsNumberText decides. nullopt for anything else, which is refused,
// never repaired.
std::optional<std::string> TypedNumber(std::string_view typed, bool semiOctetLetters = false);
// A typed number kept for later use (a setting, an outbox entry): TypedNumber with the
// semi-octets, which the device judges by its message format, allowed. A text that is no
// number stays as it is, so that the command that would carry it refuses it.
std::string CleanedNumber(std::string_view typed);
// No byte below 0x20 and no DEL (0x7F) but the ones allowed: the text cannot end a command
// line or a message, cancel it, or edit what the device has taken so far (a backspace). Bytes
// from 0x80 on are characters of the internal text and pass.
bool IsLineText(std::string_view text, std::string_view allowedControls = {});
// The line ends a text-mode message body may hold: the device takes them as part of the text.
inline constexpr std::string_view kMessageLineEnds = "\r\n";
// A line text without a double quote: it cannot close the quoted field it goes into either.
bool IsSafeQuotedText(std::string_view text);

// The fields "<oa>,[<alpha>][,<scts>]..." of a text-mode message header (GSM 07.05 3.4.1
// "+CMT:", 3.4.2 "+CMGL:"), read within that one line: the originator up to its comma, quotes
// removed; the name skipped (a listing may end the line with it: no time-stamp field then);
// the time stamp between the next two quotes. nullopt without the originator's comma or with
// an unclosed time-stamp quote.
struct TextHeaderFields {
    std::string originator;
    bool timeStampField = false;  // a comma after the name
    std::optional<std::string_view> timeStamp;
};
std::optional<TextHeaderFields> ReadTextHeaderFields(std::string_view line);

// A text-mode time stamp (GSM 07.05 3.3.1 <scts>), exactly 20 characters "yy/MM/dd,hh:mm:ss+zz"
// with the zone in quarter hours; year "99" is 1999, every other pair 2000 and on. False for
// another length or a field that is not two digits; an impossible date gives an invalid date
// with true, as the calendar says.
bool ParseTextTimeStamp(std::string_view text, OleDate& date, int32_t& zoneQuarters);

}  // namespace revovu::at
