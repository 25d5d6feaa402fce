// The shared readers of AT answers on any text: the final-result scan over a buffer that grows
// in pieces agrees with a scan of the whole, past an echo and in a listing too; no PIN survives the
// masking of a log line; numbers read as "%d" reads them; fields and quoted texts end where their
// separators are; a text-mode time stamp that is read writes back as the same text; what an
// "AT+CNMI=?" answer and a text-mode status report give stays in its bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/at_parse.h"
#include "device/at_response.h"
#include "device/indication_choice.h"
#include "device/text_status_report.h"
#include "fuzz_require.h"

namespace {

using revovu::fuzz::Require;
namespace at = revovu::at;

// The texts a transaction waits for besides the final results.
constexpr std::array<std::string_view, 4> kExpectedTexts = {"", ">", "+CMS ERROR:", "\r"};

// A Read stops at the first piece after which the buffer is complete; up to there the
// scanner, which looks only at what is new, must see what a scan of the whole buffer sees.
void CheckScanner(std::string_view buffer, const revovu::ResponseRule& rule,
                  const std::vector<size_t>& pieces) {
    revovu::ResponseScanner incremental(rule);
    size_t end = 0;
    for (size_t piece : pieces) {
        end = std::min(buffer.size(), end + piece);
        const std::string_view arrived = buffer.substr(0, end);
        const revovu::ScanResult result = incremental.Scan(arrived);
        Require(result == revovu::ResponseScanner(rule).Scan(arrived));
        if (result == revovu::ScanResult::Complete) {
            return;
        }
    }
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// After every "+CPIN=" or "+CPWD=" (any letter case) the line ends at once.
bool ShowsNoSecret(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = Upper(c);
    }
    for (std::string_view command : {"+CPIN=", "+CPWD="}) {
        for (size_t at = upper.find(command); at != std::string::npos;
             at = upper.find(command, at + 1)) {
            const size_t next = at + command.size();
            if (next < upper.size() && upper[next] != '\r' && upper[next] != '\n') {
                return false;
            }
        }
    }
    return true;
}

// "%d" as the C library reads it, for a text without embedded NUL bytes.
std::optional<int32_t> ReferenceNumber(std::string_view text) {
    size_t position = text.find_first_not_of(" \t\r\n\v\f");
    if (position == std::string_view::npos) {
        return std::nullopt;
    }
    const bool negative = text[position] == '-';
    if (text[position] == '-' || text[position] == '+') {
        ++position;
    }
    if (position >= text.size() || text[position] < '0' || text[position] > '9') {
        return std::nullopt;
    }
    int64_t magnitude = 0;
    if (std::from_chars(text.data() + position, text.data() + text.size(), magnitude).ec !=
        std::errc()) {
        return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void CheckTextReaders(std::string_view text) {
    const std::string_view trimmed = at::Trim(text);
    Require(trimmed.empty() || (trimmed.data() >= text.data() &&
                                trimmed.data() + trimmed.size() <= text.data() + text.size()));
    Require(trimmed.empty() || (!IsWhiteSpace(trimmed.front()) && !IsWhiteSpace(trimmed.back())));
    Require(at::Trim(trimmed) == trimmed);

    Require(at::ReadNumber(text) == ReferenceNumber(text));
    Require(at::DigitsOnly(text).find_first_not_of("0123456789") == std::string::npos);
    const std::string_view leading = at::LeadingDigits(text);
    Require(leading.find_first_not_of("0123456789") == std::string_view::npos &&
            (leading.size() == text.size() || text[leading.size()] < '0' ||
             text[leading.size()] > '9'));

    if (std::optional<std::string_view> quoted = at::QuotedText(text)) {
        Require(quoted->find('"') == std::string_view::npos);
    }
    at::FieldReader reader(text);
    while (std::optional<std::string_view> field = reader.UpTo(',')) {
        Require(field->find(',') == std::string_view::npos);
    }
    Require(reader.Rest().find(',') == std::string_view::npos);
}

void CheckHeaderFields(std::string_view line) {
    std::optional<at::TextHeaderFields> fields = at::ReadTextHeaderFields(line);
    if (!fields) {
        return;
    }
    Require(fields->originator.find('"') == std::string::npos);
    Require(!fields->timeStamp ||
            (fields->timeStampField && fields->timeStamp->find('"') == std::string_view::npos));
}

// Read, a time stamp is 20 characters; a possible date writes back as the text it came from.
void CheckTimeStamp(std::string_view text) {
    revovu::OleDate date = revovu::OleDate::Invalid();
    int32_t zone = 1000;
    if (!at::ParseTextTimeStamp(text, date, zone)) {
        return;
    }
    Require(text.size() == 20 && zone >= -99 && zone <= 99);
    if (date.valid()) {
        Require(date.Format("%y/%m/%d,%H:%M:%S") == text.substr(0, 17));
    }
}

}  // namespace

// What an "AT+CNMI=?" answer makes start-up send is one command line of small numbers; a
// text-mode status report that reads has one-octet fields.
void CheckIndicationAnswer(std::string_view text) {
    if (std::optional<std::string> command = revovu::IndicationCommand(text)) {
        Require(command->starts_with("AT+CNMI=") && command->ends_with('\r'));
        Require(command->find_first_not_of("0123456789,", 8) == command->size() - 1);
    }
    if (std::optional<revovu::DeliveryReport> report = at::ReadTextStatusReport(text)) {
        Require(report->messageReference >= 0 && report->messageReference <= 255);
        Require(report->reportStatus >= 0 && report->reportStatus <= 255);
        Require(at::IsTextStatusReport(text));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string_view expected = input.PickValueInArray(kExpectedTexts);
    const bool textListing = input.ConsumeBool();
    const std::string echo = input.ConsumeRandomLengthString(64);
    std::vector<size_t> pieces(input.ConsumeIntegralInRange<size_t>(1, 16));
    for (size_t& piece : pieces) {
        piece = input.ConsumeIntegralInRange<size_t>(0, 512);
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    CheckScanner(text, revovu::ResponseRule{expected, echo, textListing}, pieces);
    Require(ShowsNoSecret(revovu::MaskSecrets(text)) && ShowsNoSecret(revovu::CommandForLog(text)));
    if (text.find('\0') == std::string::npos) {
        CheckTextReaders(text);
    }
    CheckHeaderFields(text);
    CheckTimeStamp(text);
    CheckTimeStamp(text.substr(0, 20));
    CheckIndicationAnswer(text);
    return 0;
}
