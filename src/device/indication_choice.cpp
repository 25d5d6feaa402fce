/*
 * Turns the AT+CNMI values a device lists into one command line. ReadOffer cuts the answer into at
 * most five parameters, ReadRange expands each into a set of numbers, and IndicationCommand
 * chooses from those sets. A parameter that does not read makes the whole result nullopt.
 */
#include "device/indication_choice.h"

#include <array>
#include <set>

#include "device/at_parse.h"

namespace revovu {
namespace {

// One parameter's offer: "(0-3)", "(0,1,2)", "(0,2-3)" or a bare "0".
std::optional<std::set<int32_t>> ReadRange(std::string_view field) {
    field = at::Trim(field);
    if (field.starts_with('(') && field.ends_with(')')) {
        field = field.substr(1, field.size() - 2);
    }
    std::set<int32_t> values;
    at::FieldReader reader(field);
    while (!reader.AtEnd()) {
        std::optional<std::string_view> item = reader.UpTo(',');
        std::string_view text = at::Trim(item ? *item : reader.Rest());
        // The last item has no comma after it, so the rest is consumed by hand; otherwise the loop
        // would not reach the end.
        if (!item) {
            reader.Advance(reader.Rest().size());
        }
        const size_t dash = text.find('-');
        std::optional<int32_t> low = at::ReadNumber(text.substr(0, dash));
        std::optional<int32_t> high =
            dash == std::string_view::npos ? low : at::ReadNumber(text.substr(dash + 1));
        // Caps what one range can expand to: "0-16" passes, "0-17" rejects the whole answer.
        if (!low || !high || *low > *high || *high - *low > 16) {
            return std::nullopt;
        }
        for (int32_t v = *low; v <= *high; ++v) {
            values.insert(v);
        }
    }
    return values;
}

// The parameters' offers, split at the commas between the parentheses.
std::optional<std::array<std::set<int32_t>, 5>> ReadOffer(std::string_view response) {
    std::optional<std::string_view> values = at::AfterPrefix(response, "+CNMI:");
    if (!at::HasOk(response) || !values) {
        return std::nullopt;
    }
    std::optional<std::string_view> line = at::FieldReader(*values).UpTo('\r');
    if (!line) {
        return std::nullopt;
    }
    std::array<std::set<int32_t>, 5> offer;
    size_t parameter = 0;
    size_t start = 0;
    int depth = 0;
    // Runs one step past the end with a made-up comma, so the last parameter is closed like the
    // others. In "(0-2),(0,1)" the comma inside the second pair is at depth 1 and does not split.
    for (size_t i = 0; i <= line->size() && parameter < offer.size(); ++i) {
        const char c = i < line->size() ? (*line)[i] : ',';
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ',' && depth == 0) {
            std::optional<std::set<int32_t>> range = ReadRange(line->substr(start, i - start));
            if (!range) {
                return std::nullopt;
            }
            offer[parameter++] = std::move(*range);
            start = i + 1;
        }
    }
    if (parameter < 4) {
        return std::nullopt;  // no <ds> offered at all: an answer of another shape
    }
    return offer;
}

}  // namespace

std::optional<std::string> IndicationCommand(std::string_view testResponse) {
    std::optional<std::array<std::set<int32_t>, 5>> offer = ReadOffer(testResponse);
    if (!offer) {
        return std::nullopt;
    }
    const auto& [modes, mt, bm, ds, bfr] = *offer;
    const int32_t chosenMt = mt.contains(1) ? 1 : 0;
    const int32_t chosenDs = ds.contains(1) ? 1 : ds.contains(2) ? 2 : 0;
    // Mode 1 is only assumed here; the check below rejects it when it was not offered.
    const int32_t mode = modes.contains(2) ? 2 : 1;
    if ((chosenMt == 0 && chosenDs == 0) || !modes.contains(mode) || !bm.contains(0)) {
        return std::nullopt;
    }
    std::string command = "AT+CNMI=" + std::to_string(mode) + "," + std::to_string(chosenMt) +
                          ",0," + std::to_string(chosenDs);
    // With only four parameters offered this set is empty and the value is left out.
    // "(0-2),(0,1),(0,2),(0-2),(0,1)" gives "AT+CNMI=2,1,0,1,0".
    if (bfr.contains(0)) {
        command += ",0";
    }
    return command + "\r";
}

}  // namespace revovu
