/*
 * Chooses how an outbox entry is cut for one port. An entry that does not concatenate goes
 * straight to the splitter; one that does gets a header for each part in PDU mode, or numbered
 * parts in text mode. Headers exist only when a concatenated text needs more than one part, and
 * then headers[i] belongs to texts[i].
 */
#include "spool/outgoing_parts.h"

#include "pdu/user_data_header.h"
#include "spool/concatenation_references.h"
#include "spool/splitter.h"

namespace revovu {
namespace {

OutgoingParts Plain(std::vector<std::string> texts, int32_t count) {
    return {count, std::move(texts), {}};
}

OutgoingParts Split(const COutboxEntry& entry, CNbsHeader& nbs) {
    std::vector<std::string> texts;
    const int32_t count = SplitForSending(texts, entry, nbs);
    return Plain(std::move(texts), count);
}

// The parts as the profile would make them without concatenation, numbered.
OutgoingParts NumberedInstead(const COutboxEntry& entry, CNbsHeader& nbs, const PortLog& log) {
    // A copy, so that the caller's entry keeps its own splitting flags.
    COutboxEntry numbered = entry;
    numbered.concatenate = 0;
    numbered.enumerateSplitting = 1;
    numbered.nbsSplitting = 0;
    OutgoingParts parts = Split(numbered, nbs);
    if (parts.count > 1) {
        log("text mode carries no concatenation header: the " + std::to_string(parts.count) +
            " parts to " + entry.destination + " are numbered \"k/n \" instead\n");
    }
    return parts;
}

OutgoingParts Concatenated(const COutboxEntry& entry) {
    ConcatenatedSplit split = SplitConcatenated(entry, false);
    if (split.parts.size() <= 1) {
        const auto count = static_cast<int32_t>(split.parts.size());
        return Plain(std::move(split.parts), count == 0 ? kNoParts : count);
    }
    // Taken only once more than one part is certain, so a short message uses up no reference.
    const ConcatenationReference reference = TakeConcatenationReference(entry.destination);
    if (reference.sixteenBit) {
        // A 16-bit reference makes the header an octet longer and leaves less room for text, so
        // the first split no longer holds.
        split = SplitConcatenated(entry, true);
        if (split.parts.empty()) {
            return Plain({}, kNoParts);
        }
    }
    // Braced initializers run left to right: the size is read before the parts are moved out.
    OutgoingParts parts{static_cast<int32_t>(split.parts.size()), std::move(split.parts), {}};
    for (size_t i = 0; i < parts.texts.size(); ++i) {
        pdu::HeaderElements elements;
        elements.concatenation =
            pdu::Concatenation{reference.number, static_cast<uint8_t>(parts.texts.size()),
                               static_cast<uint8_t>(i + 1), reference.sixteenBit};
        parts.headers.push_back(pdu::WriteHeaderElements(elements) + split.sharedElements);
    }
    return parts;
}

}  // namespace

// With three headers, 3 gives headers[2], while 0 and 4 give the static empty string, which
// outlives the call.
const std::string& OutgoingParts::HeaderOf(int32_t number) const {
    static const std::string kNone;
    return number >= 1 && static_cast<size_t>(number) <= headers.size() ? headers[number - 1]
                                                                        : kNone;
}

OutgoingParts MakeOutgoingParts(const COutboxEntry& entry, bool pduMode, CNbsHeader& nbs,
                                const PortLog& log) {
    if (!Concatenates(entry)) {
        return Split(entry, nbs);
    }
    if (entry.enumerateSplitting || entry.nbsSplitting) {
        log("the service " + entry.serviceName +
            " concatenates: its enumerate and NBS splitting are ignored\n");
    }
    return pduMode ? Concatenated(entry) : NumberedInstead(entry, nbs, log);
}

}  // namespace revovu
