/*
 * Works out how a text will be coded and split, and puts that into words. TravelOfText looks at
 * the text alone, while TravelOfMessage passes a whole message through the record, entry and
 * splitting steps without queuing it. Both fill a TextTravel, which DescribeTravel, CodingName and
 * BlankWarning read.
 */
#include "text_travel.h"

#include <vector>

#include "core/submission.h"
#include "pdu/nbs_header.h"
#include "revovu/revovu.h"
#include "services/service_list.h"
#include "spool/splitter.h"

namespace revovu::cli {
namespace {

// Zero takes the plural, as in "0 parts".
std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// For 8-bit data the size keeps its defaults, as there are no characters to measure; parts stays
// at its default of 1.
TextTravel TravelOfText(std::string_view text, pdu::Alphabet alphabet, bool eightBit) {
    TextTravel travel;
    travel.eightBit = eightBit;
    travel.coding = eightBit ? pdu::TextCoding::kDefault7Bit : pdu::CodingFor(text, alphabet);
    if (!eightBit)
        travel.size = pdu::MeasureText(text, travel.coding);
    return travel;
}

std::optional<TextTravel> TravelOfMessage(std::string_view service, std::string_view destination,
                                          int32_t options, std::string_view text) {
    // The services are loaded again on each call, so the answer follows the settings at that
    // moment.
    CServiceList services;
    services.LoadAll();
    const std::string record =
        BuildMessageRecord(service, destination, "", OleDate(), options, text);
    // The number of parts is the same for any part limit that takes the message.
    const SubmittedEntry submitted =
        EntryFromRecord(record, "", 0, services, OleDate(), UINT32_MAX);
    if (submitted.status != 0)
        return std::nullopt;
    const COutboxEntry& entry = submitted.entry;
    std::vector<std::string> parts;
    CNbsHeader nbs;
    // A count of zero or less means the entry could not be split, which is answered like a
    // refusal.
    const int32_t count = SplitForSending(parts, entry, nbs);
    if (count <= 0)
        return std::nullopt;
    TextTravel travel;
    // Options, text and service name come from the entry, not the arguments, so the description
    // matches what EntryFromRecord made of them.
    travel.eightBit = (entry.options & REVOVU_OPTION_HEX) != 0;
    travel.coding = PartCoding(entry);
    if (!travel.eightBit)
        travel.size = pdu::MeasureText(entry.text, travel.coding);
    travel.parts = count;
    travel.service = entry.serviceName;
    return travel;
}

std::string DescribeTravel(const TextTravel& travel) {
    std::string text = Counted(static_cast<std::size_t>(travel.parts), "part", "parts") + ", ";
    // Must be tested before the coding: TravelOfText sets 8-bit data to kDefault7Bit, which would
    // otherwise be described as 7-bit.
    if (travel.eightBit)
        return text + "8-bit data";
    if (travel.coding == pdu::TextCoding::kUcs2)
        return text + "UCS2, " + std::to_string(pdu::kUcs2UnitsPerMessage) + " per part";
    text += "7-bit";
    if (travel.size.extension > 0)
        text += " with " +
                Counted(travel.size.extension, "extension character", "extension characters");
    return text;
}

std::string_view CodingName(const TextTravel& travel) {
    if (travel.eightBit)
        return "8bit";
    return travel.coding == pdu::TextCoding::kUcs2 ? "ucs2" : "7bit";
}

std::optional<std::string> BlankWarning(const TextTravel& travel, std::string_view remedy) {
    if (travel.eightBit || travel.size.blanks == 0)
        return std::nullopt;
    // One blank reads "1 character has no place in the alphabet and goes out as a blank", two read
    // "2 characters have ... go out as blanks", each with the remedy in brackets.
    return Counted(travel.size.blanks, "character has", "characters have") +
           " no place in the alphabet and " + (travel.size.blanks == 1 ? "goes" : "go") +
           " out as " + (travel.size.blanks == 1 ? "a blank" : "blanks") + " (" +
           std::string(remedy) + ")";
}

}  // namespace revovu::cli
