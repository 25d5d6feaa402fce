// Splitting of outbox texts: room, cuts, numbering and the add-before text.
#include "spool/splitter.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

#include "pdu/nbs_header.h"
#include "platform/utf8.h"
#include "test_texts.h"

namespace revovu {
namespace {

using test::Letters;
using test::Repeated;

// Builds the entry the cases start from: splitting is switched on and the other fields keep their
// defaults, so a case sets just the option it is about. The overload with an alphabet and
// Concatenating below both build on this one.
COutboxEntry Entry(std::string text) {
    COutboxEntry entry;
    entry.text = std::move(text);
    entry.splitting = 1;
    return entry;
}

// The expected parts stand in sending order with their numbers and add-before text included. Their
// count doubles as the expected return value of SplitEntry, so a case needs no separate number.
struct SplitCase {
    const char* name;
    COutboxEntry entry;
    std::vector<std::string> parts;
};

// These cases leave the alphabet at the entry's default and use ASCII text, so a part holds 160
// characters and bytes and characters coincide. UnitCases covers the texts where they differ.
std::vector<SplitCase> Cases() {
    const std::string t161 = Letters(161);
    const std::string t200 = Letters(200);
    const std::string t318 = Letters(318);
    const std::string t320 = Letters(320);
    const std::string hex280(280, 'A');
    const std::string hex282 = std::string(280, 'A') + "0F";

    std::vector<SplitCase> cases;
    cases.push_back({"fits_in_one_part", Entry(Letters(160)), {Letters(160)}});
    cases.push_back({"one_over_gives_160_and_1", Entry(t161), {t161.substr(0, 160), "e"}});

    // The lambda takes the text by value and changes its own entry, so one case's numbering cannot
    // leak into the next.
    auto enumerated = [](std::string text) {
        COutboxEntry e = Entry(std::move(text));
        e.enumerateSplitting = 1;
        return e;
    };
    // A number such as "1/3 " takes 4 of the 160 characters and leaves 156 for text. 320
    // characters would fill two plain parts exactly, but numbered they become 156 + 156 + 8.
    cases.push_back({"enumerate_320_estimates_three",
                     enumerated(t320),
                     {"1/3 " + t320.substr(0, 156), "2/3 " + t320.substr(156, 156),
                      "3/3 " + t320.substr(312)}});
    // Two numbered parts hold 2 * 156 = 312 characters, enough for 200: the first takes 156 and
    // the second the remaining 44.
    cases.push_back({"enumerate_200_estimates_two",
                     enumerated(t200),
                     {"1/2 " + t200.substr(0, 156), "2/2 " + t200.substr(156)}});
    // 318 characters fit two parts by plain length (2 * 160 = 320), but not once numbers are
    // added: 2 * 156 = 312 leaves 6 over. The total stands in the number of the first part too, so
    // finding a third part means that the earlier parts must be numbered anew.
    cases.push_back({"enumerate_318_passes_again_with_three",
                     enumerated(t318),
                     {"1/3 " + t318.substr(0, 156), "2/3 " + t318.substr(156, 156),
                      "3/3 " + t318.substr(312)}});

    // The plain cut would fall at index 160. The space at index 157 lies within the search back
    // from there, so the first part ends before it. The space itself goes into neither part, which
    // is why the second starts at 158.
    std::string spaced = Letters(200);
    spaced[157] = ' ';  // character 158 counted from 1
    COutboxEntry optimized = Entry(spaced);
    optimized.optimizeSplitting = 1;
    cases.push_back(
        {"optimize_cuts_before_the_space", optimized, {spaced.substr(0, 157), spaced.substr(158)}});

    // The space is at index 150, exactly ten before the cut at 160, and is the farthest one still
    // found. The next case moves it to index 149, where the cut stays at 160 and the space remains
    // inside the first part.
    COutboxEntry tenBack = Entry(std::string(150, 'x') + " " + Letters(49));
    tenBack.optimizeSplitting = 1;  // the tenth character before the cut
    cases.push_back(
        {"optimize_looks_ten_characters_back", tenBack, {std::string(150, 'x'), Letters(49)}});
    COutboxEntry noBreak = Entry(std::string(149, 'x') + " " + Letters(50));
    noBreak.optimizeSplitting = 1;  // the eleventh: not seen
    cases.push_back({"optimize_without_break_cuts_at_the_room",
                     noBreak,
                     {noBreak.text.substr(0, 160), noBreak.text.substr(160)}});

    // Two hex digits make one octet, so the 140 octets of a message are 280 digits. The room is
    // counted in digits here, and the cut at 280 falls between octets: the 141st, "0F", goes whole
    // into the second part.
    COutboxEntry hexOne = Entry(hex280);
    hexOne.options = kOptionHex;
    cases.push_back({"hex_280_digits_fit", hexOne, {hex280}});
    COutboxEntry hexTwo = Entry(hex282);
    hexTwo.options = kOptionHex;
    cases.push_back({"hex_282_digits_give_280_and_2", hexTwo, {hex282.substr(0, 280), "0F"}});

    // The entry uses its add-before text as a notification string but does not ask for a
    // notification, so the parts go out without it. Its ten characters are still taken off the
    // room: 155 characters would fit one message, yet are cut at 150.
    const std::string t155 = Letters(155);
    COutboxEntry notificationOnly = Entry(t155);
    notificationOnly.addBefore = "0123456789";
    notificationOnly.useNotificationString = 1;
    cases.push_back({"add_before_takes_its_room_even_unsent",
                     notificationOnly,
                     {t155.substr(0, 150), t155.substr(150)}});

    // With the notification option set as well, the same kind of text is sent. Together with the
    // case above this shows that useNotificationString makes the add-before text depend on the
    // option.
    COutboxEntry withNotification = Entry("short");
    withNotification.addBefore = "*N#";
    withNotification.useNotificationString = 1;
    withNotification.options = kOptionNotification;
    cases.push_back({"add_before_on_a_single_part", withNotification, {"*N#short"}});

    // Without useNotificationString the text goes in front of both parts whatever the options. Ten
    // characters of prefix leave 150, so 161 letters become 150 and 11.
    COutboxEntry everyPart = Entry(t161);
    everyPart.addBefore = "0123456789";
    cases.push_back({"add_before_on_every_part",
                     everyPart,
                     {"0123456789" + t161.substr(0, 150), "0123456789" + t161.substr(150)}});

    // Trimming uses up the whole text, 170 spaces, yet the result is one part holding the
    // add-before text and not an empty list.
    COutboxEntry spaces = Entry(std::string(170, ' '));
    spaces.optimizeSplitting = 1;
    spaces.addBefore = "AB";
    cases.push_back({"spaces_only_give_the_add_before_text", spaces, {"AB"}});

    // The CR LF after the cut would otherwise go out as an empty message of its own.
    COutboxEntry trailing = Entry(Letters(160) + "\r\n");
    trailing.optimizeSplitting = 1;
    cases.push_back(
        {"trailing_line_break_makes_no_empty_part", trailing, {trailing.text.substr(0, 160)}});
    return cases;
}

// Chooses the alphabet explicitly, since it decides both the coding of the parts and the unit in
// which their room is counted.
COutboxEntry Entry(std::string text, pdu::Alphabet alphabet) {
    COutboxEntry entry = Entry(std::move(text));
    entry.alphabet = alphabet;
    return entry;
}

// Lengths in units of the coding the text goes out in: characters of the fixed table, septets
// of the extension table, UTF-16 units of UCS2.
std::vector<SplitCase> UnitCases() {
    using pdu::Alphabet;
    const std::string a = "\u00E4";    // a with diaeresis: two bytes, one septet
    const std::string zhe = "\u0416";  // Cyrillic Zhe: only in UCS2
    const std::string emoji = "\U0001F600";
    std::vector<SplitCase> cases;

    // 161 of these characters are 322 bytes. Counting bytes would cut after 80 of them, while the
    // fixed table holds 160 to a message.
    cases.push_back({"fixed_table_counts_characters_not_bytes",
                     Entry(Repeated(a, 161), Alphabet::kDefault),
                     {Repeated(a, 160), a}});
    // The space is character 150 but byte 300. Going back ten characters from the cut at 160
    // reaches it; going back ten bytes would cover just five of the two-byte characters and miss
    // it.
    COutboxEntry looksBack = Entry(Repeated(a, 150) + " " + Letters(49), Alphabet::kDefault);
    looksBack.optimizeSplitting = 1;
    cases.push_back({"optimize_looks_back_ten_characters_not_bytes",
                     looksBack,
                     {Repeated(a, 150), Letters(49)}});

    // A bracket lies in the extension table and is sent as an escape and a code, two septets: 158
    // + 2 = 160 just fits. In the next case 159 + 2 = 161 does not, so the euro sign moves whole
    // to the second part and one septet stays unused.
    cases.push_back({"extension_character_fits_the_last_two_septets",
                     Entry(Letters(158) + "[", Alphabet::kExtended),
                     {Letters(158) + "["}});
    cases.push_back({"extension_character_never_split_at_the_cut",
                     Entry(Letters(159) + "\u20ACb", Alphabet::kExtended),
                     {Letters(159), "\u20ACb"}});
    // 41 pairs are 82 characters but 164 septets, so 40 pairs (160 septets) fill the first part.
    // The fixed table in the next case counts the same text as 82 and needs no cut.
    cases.push_back({"extension_characters_count_twice",
                     Entry(Repeated("{}", 41), Alphabet::kAuto),
                     {Repeated("{}", 40), "{}"}});
    cases.push_back({"fixed_table_counts_an_extension_character_once",
                     Entry(Repeated("{}", 41), Alphabet::kDefault),
                     {Repeated("{}", 41)}});

    // UCS2 uses two octets per unit, so the 140 octets of a message hold 70. One Zhe is enough to
    // rule out the 7-bit tables under the automatic alphabet.
    cases.push_back({"ucs2_room_is_seventy",
                     Entry(Repeated(zhe, 71), Alphabet::kAuto),
                     {Repeated(zhe, 70), zhe}});
    cases.push_back(
        {"ucs2_seventy_fit", Entry(Repeated(zhe, 70), Alphabet::kAuto), {Repeated(zhe, 70)}});
    // An emoji is a surrogate pair, two units. After 69 letters one unit is free, so the pair
    // moves to the next part; after 68, in the next case, it fills the message exactly.
    cases.push_back({"emoji_never_split_at_the_ucs2_cut",
                     Entry(Repeated(zhe, 69) + emoji + "x", Alphabet::kAuto),
                     {Repeated(zhe, 69), emoji + "x"}});
    cases.push_back({"emoji_takes_the_last_two_units",
                     Entry(Repeated(zhe, 68) + emoji, Alphabet::kAuto),
                     {Repeated(zhe, 68) + emoji}});
    // The number takes four units of the 70, as it takes four septets in 7-bit text, so 100
    // letters become 66 and 34.
    COutboxEntry numbered = Entry(Repeated(zhe, 100), Alphabet::kAuto);
    numbered.enumerateSplitting = 1;
    cases.push_back(
        {"numbering_in_ucs2", numbered, {"1/2 " + Repeated(zhe, 66), "2/2 " + Repeated(zhe, 34)}});
    // The text has 81 units and the space is at index 60, again exactly ten before the cut, here
    // at 70. The space is dropped as in 7-bit text.
    COutboxEntry optimizedUcs2 =
        Entry(Repeated(zhe, 60) + " " + Repeated(zhe, 20), Alphabet::kAuto);
    optimizedUcs2.optimizeSplitting = 1;
    cases.push_back({"optimize_in_ucs2_cuts_at_the_space",
                     optimizedUcs2,
                     {Repeated(zhe, 60), Repeated(zhe, 20)}});
    // The extended alphabet stays 7-bit even for letters it lacks, so 71 of them count against 160
    // and not 70. The split leaves the text itself unchanged.
    cases.push_back({"extended_alphabet_blanks_but_never_turns_ucs2",
                     Entry(Repeated(zhe, 71), Alphabet::kExtended),
                     {Repeated(zhe, 71)}});

    COutboxEntry greeting = Entry(Letters(160), Alphabet::kDefault);
    greeting.addBefore = "Gr\u00FC\u00DFe: ";  // seven characters, nine bytes
    cases.push_back(
        {"add_before_takes_its_characters",
         greeting,
         {greeting.addBefore + Letters(153), greeting.addBefore + Letters(160).substr(153)}});
    // The letters alone would go in 7-bit, but the prefix is sent with them and needs UCS2. Its
    // five characters leave 65 of 70 units, so 100 letters become 65 and 35.
    COutboxEntry cyrillicBefore = Entry(Letters(100), Alphabet::kAuto);
    cyrillicBefore.addBefore = "\u041A\u043E\u0434: ";  // Cyrillic: the parts go in UCS2
    cases.push_back({"add_before_outside_the_alphabet_makes_the_parts_ucs2",
                     cyrillicBefore,
                     {cyrillicBefore.addBefore + Letters(65),
                      cyrillicBefore.addBefore + Letters(100).substr(65)}});
    // The same prefix is held back here, so it must not turn the text into UCS2. It still takes
    // five characters of room, but 155 septets are plenty for 100 letters, where UCS2 would have
    // needed two parts.
    COutboxEntry unsentBefore = cyrillicBefore;
    unsentBefore.useNotificationString = 1;  // and no notification asked for
    cases.push_back(
        {"add_before_that_is_not_sent_chooses_no_coding", unsentBefore, {Letters(100)}});

    COutboxEntry hex = Entry(std::string(282, 'A'), Alphabet::kAuto);
    hex.options = kOptionHex;
    cases.push_back({"eight_bit_data_keeps_its_280_digits", hex, {std::string(280, 'A'), "AA"}});
    return cases;
}

TEST(SplitEntry, UnitsOfTheCoding) {
    for (const SplitCase& c : UnitCases()) {
        // The leftover entry shows that SplitEntry replaces what the vector held: had it appended,
        // the comparison with the expected parts would fail.
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(SplitEntry(parts, c.entry), static_cast<int32_t>(c.parts.size())) << c.name;
        EXPECT_EQ(parts, c.parts) << c.name;
    }
}

// PartCoding must agree with SplitEntry, which measures the room in units of this coding. The
// cases pair the same texts with different alphabets, so that the alphabet or option, and not the
// text alone, explains the result.
TEST(PartCoding, FollowsTheAlphabetOfWhatIsSent) {
    using pdu::Alphabet;
    using pdu::TextCoding;
    struct Case {
        const char* name;
        COutboxEntry entry;
        TextCoding coding;
    };
    // Cyrillic text under the automatic alphabet would choose UCS2, but socket splitting takes
    // precedence and keeps the fixed table. Hex data likewise gets the fixed table's value,
    // whatever the alphabet says.
    COutboxEntry socket = Entry("\u041F\u0440\u0438\u0432\u0435\u0442", Alphabet::kAuto);
    socket.nbsSplitting = 1;
    COutboxEntry hex = Entry("48656C6C6F", Alphabet::kAuto);
    hex.options = kOptionHex;
    const Case cases[] = {
        {"fixed_table", Entry("Gr\u00FC\u00DFe \u20AC [x]", Alphabet::kDefault),
         TextCoding::kDefault7Bit},
        {"extended", Entry("\u041F\u0440\u0438\u0432\u0435\u0442", Alphabet::kExtended),
         TextCoding::kExtended7Bit},
        {"auto_7bit", Entry("Gr\u00FC\u00DFe \u20AC [x]", Alphabet::kAuto),
         TextCoding::kExtended7Bit},
        {"auto_ucs2", Entry("\u041F\u0440\u0438\u0432\u0435\u0442", Alphabet::kAuto),
         TextCoding::kUcs2},
        {"socket_segments_keep_the_fixed_table", socket, TextCoding::kDefault7Bit},
        {"eight_bit_data", hex, TextCoding::kDefault7Bit},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PartCoding(c.entry), c.coding) << c.name;
    }
}

// The room left after the number or the add-before text may be narrower than the next
// character: no part can carry it.
TEST(SplitEntry, ACharacterWiderThanTheRoomLeftGivesNoParts) {
    COutboxEntry entry = Entry("\U0001F600\U0001F600", pdu::Alphabet::kAuto);
    // 69 units of prefix leave one of the 70, and the emoji needs two. Giving up is the one way
    // out, since cutting the pair would break the character and a part without text would make no
    // progress.
    entry.addBefore = Repeated("\u0416", 69);
    std::vector<std::string> parts{"stale"};
    EXPECT_EQ(SplitEntry(parts, entry), kNoParts);
    EXPECT_TRUE(parts.empty());
}

// Random texts of characters of every width under every alphabet and option: every part is
// whole UTF-8 within one message of its coding, and without trimming the parts give the text
// back.
TEST(SplitEntry, RandomUnicodeTextsAreCutBetweenCharactersWithinTheRoom) {
    // The fixed seed gives the same 2000 rounds on each run, so the round number in a failure
    // message is enough to find the text again.
    std::mt19937 random(20250613);
    const std::string pieces[] = {"a", " ", "\n", "\u00E4", "\u20AC", "[", "\u0416", "\U0001F600"};
    const pdu::Alphabet alphabets[] = {pdu::Alphabet::kDefault, pdu::Alphabet::kExtended,
                                       pdu::Alphabet::kAuto};
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (size_t n = random() % 400; n > 0; --n) {
            text += pieces[random() % std::size(pieces)];
        }
        COutboxEntry entry = Entry(text, alphabets[random() % 3]);
        entry.addBefore = Repeated(pieces[random() % std::size(pieces)], random() % 20);
        entry.optimizeSplitting = random() % 2;
        entry.enumerateSplitting = random() % 2;
        // Taken from the entry before the split, with its add-before text, because a prefix
        // outside the 7-bit tables changes the unit in which the parts must be measured.
        const pdu::TextCoding coding = PartCoding(entry);
        std::vector<std::string> parts;
        const int32_t count = SplitEntry(parts, entry);
        if (count == kNoParts) {
            continue;
        }
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i) {
            ASSERT_TRUE(IsValidUtf8(parts[i])) << "round " << round;
            EXPECT_LE(UnitsOfText(parts[i], coding), pdu::UnitsPerMessage(coding))
                << "round " << round << ": " << parts[i];
            // The prefix is removed by its size in bytes, which is right because
            // useNotificationString is unset and so the prefix stands in front of each part.
            std::string_view body = std::string_view(parts[i]).substr(entry.addBefore.size());
            // A single part carries no number. Otherwise the first space ends the number, so
            // removing up to and including it keeps spaces that begin the text itself.
            if (entry.enumerateSplitting && parts.size() > 1) {
                body.remove_prefix(body.find(' ') + 1);
            }
            joined += body;
        }
        // Trimming drops spaces and line breaks at the cuts, so the text can be compared in full
        // just when that option is off.
        if (!entry.optimizeSplitting) {
            EXPECT_EQ(joined, text) << "round " << round;
        }
    }
}

// Uses the automatic alphabet unless told otherwise, so that the text itself decides between the
// septet and the UCS2 room.
COutboxEntry Concatenating(std::string text, pdu::Alphabet alphabet = pdu::Alphabet::kAuto) {
    COutboxEntry entry = Entry(std::move(text), alphabet);
    entry.concatenate = 1;
    return entry;
}

// sixteenBit selects the size of the reference number and with it the room. sharedElements are the
// header octets the data brought along, without their length octet and without a concatenation
// element; text cases leave them empty.
struct ConcatenatedCase {
    const char* name;
    COutboxEntry entry;
    bool sixteenBit;
    std::vector<std::string> parts;
    std::string sharedElements = {};
};

// Room for the header in every part: 153 septets, 67 UCS2 units or 134 octets with 8-bit
// references, one octet less with 16-bit ones; a text that fits one message has no header.
std::vector<ConcatenatedCase> ConcatenatedCases() {
    const std::string zhe = "\u0416";
    const std::string emoji = "\U0001F600";
    const std::string t161 = Letters(161);
    const std::string t307 = Letters(307);
    std::vector<ConcatenatedCase> cases;
    cases.push_back(
        {"fits_one_message_without_header", Concatenating(Letters(160)), false, {Letters(160)}});
    // The header takes six octets: its length, and a concatenation element of five. 134 octets
    // remain, 1072 bits, which hold 153 whole septets with one bit over, so 161 letters become 153
    // and 8.
    cases.push_back({"one_over_gives_153_and_8",
                     Concatenating(t161),
                     false,
                     {t161.substr(0, 153), t161.substr(153)}});
    // The second reference octet leaves 133 octets, 1064 bits, exactly 152 septets. The same text
    // now ends with nine letters.
    cases.push_back({"sixteen_bit_references_leave_152",
                     Concatenating(t161),
                     true,
                     {t161.substr(0, 152), t161.substr(152)}});
    cases.push_back({"two_full_parts_and_one_letter",
                     Concatenating(t307),
                     false,
                     {t307.substr(0, 153), t307.substr(153, 153), t307.substr(306)}});
    // 152 letters leave one septet of the 153 and the euro sign needs two. With ten letters after
    // it the text is 164 septets long, too much for one message without a header.
    cases.push_back({"extension_character_never_split_at_the_cut",
                     Concatenating(Letters(152) + "\u20AC" + Letters(10)),
                     false,
                     {Letters(152), "\u20AC" + Letters(10)}});
    cases.push_back({"extension_character_fits_the_last_two_septets",
                     Concatenating(Letters(151) + "\u20AC" + Letters(10)),
                     false,
                     {Letters(151) + "\u20AC", Letters(10)}});
    cases.push_back({"ucs2_gives_67_units",
                     Concatenating(Repeated(zhe, 71)),
                     false,
                     {Repeated(zhe, 67), Repeated(zhe, 4)}});
    // Of the 133 octets left, 132 hold 66 whole units and the odd one stays unused, so 71 letters
    // become 66 and 5.
    cases.push_back({"ucs2_with_sixteen_bit_references_gives_66",
                     Concatenating(Repeated(zhe, 71)),
                     true,
                     {Repeated(zhe, 66), Repeated(zhe, 5)}});
    cases.push_back({"surrogate_pair_never_split_at_the_cut",
                     Concatenating(Repeated(zhe, 66) + emoji + Repeated(zhe, 5)),
                     false,
                     {Repeated(zhe, 66), emoji + Repeated(zhe, 5)}});
    cases.push_back({"surrogate_pair_takes_the_last_two_units",
                     Concatenating(Repeated(zhe, 65) + emoji + Repeated(zhe, 5)),
                     false,
                     {Repeated(zhe, 65) + emoji, Repeated(zhe, 5)}});

    // The joined text must read as written: no numbers, nothing trimmed, and the add-before
    // text once in front of the whole.
    std::string words;
    // The loop stops at exactly 200 characters, 40 times "word ". The cut at 153 falls inside a
    // word although a space stands four characters before it, which shows that the search back is
    // not applied, and the final space is kept as well.
    while (words.size() < 200) {
        words += "word ";
    }
    COutboxEntry numberedAndTrimmed = Concatenating(words, pdu::Alphabet::kDefault);
    numberedAndTrimmed.enumerateSplitting = 1;
    numberedAndTrimmed.optimizeSplitting = 1;
    numberedAndTrimmed.nbsSplitting = 1;
    cases.push_back({"numbering_trimming_and_sockets_are_left_out",
                     numberedAndTrimmed,
                     false,
                     {words.substr(0, 153), words.substr(153)}});
    // The prefix counts as the beginning of the text and not as a cost to each part: 6 + 160 = 166
    // characters are cut into 153 and 13.
    COutboxEntry greeted = Concatenating(Letters(160), pdu::Alphabet::kDefault);
    greeted.addBefore = "ACME: ";
    const std::string whole = "ACME: " + Letters(160);
    cases.push_back({"add_before_once_in_front_of_the_whole",
                     greeted,
                     false,
                     {whole.substr(0, 153), whole.substr(153)}});

    // 8-bit data brings its own header: port addressing goes into every part, beside the
    // concatenation element.
    const std::string data(300, 'D');
    // The first octet, 06, is the length of the header elements that follow. Each part then holds
    // one length octet, these six octets and five of concatenation, leaving 140 - 12 = 128 octets,
    // or 256 digits. The 300 digits of data become 256 and 44.
    COutboxEntry ported = Concatenating("0605040B8423F0" + data);
    ported.options = kOptionHex;
    cases.push_back({"eight_bit_data_keeps_its_elements_in_every_part",
                     ported,
                     false,
                     {data.substr(0, 256), data.substr(256)},
                     std::string("\x05\x04\x0B\x84\x23\xF0", 6)});
    // This header is 0B, eleven octets: a concatenation element of five and the same six as above.
    // The five are dropped in favour of the new element, so parts and shared elements match the
    // previous case.
    COutboxEntry resplit = Concatenating("0B00030A020105040B8423F0" + data);
    resplit.options = kOptionHex;  // its own concatenation no longer fits the parts
    cases.push_back({"eight_bit_data_leaves_its_own_concatenation_out",
                     resplit,
                     false,
                     {data.substr(0, 256), data.substr(256)},
                     std::string("\x05\x04\x0B\x84\x23\xF0", 6)});
    // A header length of zero leaves no elements to share, and the length octet itself is not part
    // of the data. The room is 134 octets, 268 digits, so 300 digits become 268 and 32.
    COutboxEntry bare = Concatenating("00" + data);
    bare.options = kOptionHex;
    cases.push_back({"eight_bit_data_with_an_empty_header_gives_134_octets",
                     bare,
                     false,
                     {data.substr(0, 268), data.substr(268)}});
    // Just 150 octets follow the announced 255, so header and data cannot be told apart, and both
    // the parts and the shared elements stay empty.
    COutboxEntry cutHeader = Concatenating("FF" + data);  // 255 octets of header announced
    cutHeader.options = kOptionHex;
    cases.push_back(
        {"eight_bit_data_without_its_whole_header_gives_nothing", cutHeader, false, {}});
    // One letter more than 255 full parts would need a 256th, and the concatenation element has a
    // single octet for the number of parts. The test below checks the other side of the limit,
    // where 255 parts are still given.
    cases.push_back(
        {"more_than_255_parts_give_nothing", Concatenating(Letters(255 * 153 + 1)), false, {}});
    return cases;
}

TEST(SplitConcatenated, RoomForTheHeader) {
    for (const ConcatenatedCase& c : ConcatenatedCases()) {
        const ConcatenatedSplit split = SplitConcatenated(c.entry, c.sixteenBit);
        EXPECT_EQ(split.parts, c.parts) << c.name;
        EXPECT_EQ(split.sharedElements, c.sharedElements) << c.name;
    }
    EXPECT_EQ(SplitConcatenated(Concatenating(Letters(255 * 153)), false).parts.size(), 255u);
}

// Submission counts the parts against "Max Parts" the way the outbox cuts them.
TEST(SplitForSending, CountsConcatenatedParts) {
    // SplitForSending takes the socket header on each call, but these entries do not ask for
    // socket splitting. The concatenate flag alone makes the difference: 320 letters are 160 + 160
    // without it and 153 + 153 + 14 with it, so the last part starts at 306.
    CNbsHeader nbs;
    std::vector<std::string> parts;
    COutboxEntry entry = Entry(Letters(320));
    EXPECT_EQ(SplitForSending(parts, entry, nbs), 2);
    entry.concatenate = 1;
    EXPECT_EQ(SplitForSending(parts, entry, nbs), 3);
    EXPECT_EQ(parts.back(), Letters(320).substr(306));
}

TEST(SplitEntry, Cases) {
    for (const SplitCase& c : Cases()) {
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(SplitEntry(parts, c.entry), static_cast<int32_t>(c.parts.size())) << c.name;
        EXPECT_EQ(parts, c.parts) << c.name;
    }
}

TEST(SplitEntry, NoRoomGivesNoParts) {
    // addBefore and text are lengths; the test fills them with plus signs and letters.
    struct NoRoom {
        const char* name;
        size_t addBefore;
        size_t text;
        bool enumerate;
    };
    // The first two cases leave no room before any numbering. In the third, 160 - 156 = 4
    // characters remain, and even the shortest number, such as "1/2 ", would use them up without
    // taking any text.
    const NoRoom cases[] = {
        {"add_before_longer_than_the_room", 161, 10, false},
        {"add_before_fills_the_room", 160, 1, false},
        {"number_fills_the_room", 156, 40, true},  // "1/11 " needs 5 of the 4 left
    };
    for (const NoRoom& c : cases) {
        COutboxEntry entry = Entry(Letters(c.text));
        entry.addBefore = std::string(c.addBefore, '+');
        entry.enumerateSplitting = c.enumerate;
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(SplitEntry(parts, entry), kNoParts) << c.name;
        // A failed split must also clear the vector, so that a caller cannot send parts left from
        // an earlier entry.
        EXPECT_TRUE(parts.empty()) << c.name;
    }
}

// With little room left the backward search would reach into the number; every part must
// still take text, and the text must come through whole.
TEST(SplitEntry, SmallRoomStillTakesTextInEveryPart) {
    // A number such as "1/5 " leaves 8 of the 12 characters, fewer than the ten the search may go
    // back. The long run of spaces adds trimming to that, and would show a part that was left with
    // a number and nothing else.
    COutboxEntry entry = Entry(std::string(60, ' ') + Letters(40));
    entry.addBefore = std::string(148, '+');  // room 12
    entry.enumerateSplitting = 1;
    entry.optimizeSplitting = 1;
    std::vector<std::string> parts;
    const int32_t count = SplitEntry(parts, entry);
    ASSERT_GT(count, 0);
    std::string joined;
    for (const std::string& part : parts) {
        const std::string numbered = part.substr(148);
        const size_t text = numbered.find(' ') + 1;
        // If the text began at the very end of the part, the part would hold a number alone.
        ASSERT_LT(text, numbered.size()) << part;
        EXPECT_EQ(numbered.substr(0, text),
                  std::to_string(&part - parts.data() + 1) + "/" + std::to_string(count) + " ");
        // The spaces are trimmed away, so the joined text must be the 40 letters alone, in order
        // and without a gap.
        joined += numbered.substr(text);
    }
    EXPECT_EQ(joined, Letters(40));
}

// Random texts of words, spaces and line breaks under every option: splitting ends, no part
// is longer than a message, and each is numbered with the count it really has.
TEST(SplitEntry, RandomTextsAlwaysEndWithinTheRoom) {
    std::mt19937 random(20240501);
    // The space is listed twice to make breaks more frequent. All characters are ASCII and take
    // one septet, so the test can compare sizes in bytes with 160.
    const std::string alphabet = "abc  \r\nxyz";
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 700, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        COutboxEntry entry = Entry(text);
        // At most 149 characters of prefix leave at least 11, so the rounds reach the narrow rooms
        // where numbering and searching back compete for space.
        entry.addBefore = std::string(random() % 150, '+');
        entry.optimizeSplitting = random() % 2;
        entry.enumerateSplitting = random() % 2;
        std::vector<std::string> parts;
        const int32_t count = SplitEntry(parts, entry);
        if (count == kNoParts) {
            continue;
        }
        ASSERT_EQ(count, static_cast<int32_t>(parts.size()));
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_LE(parts[i].size(), 160u) << "round " << round;
            if (entry.enumerateSplitting && parts.size() > 1) {
                // The total is built from the parts really returned. It is worth checking because
                // the number's own width changes the room: "9/9 " takes four characters and "10/10
                // " six, so more parts can mean still more parts.
                const std::string number =
                    std::to_string(i + 1) + "/" + std::to_string(parts.size()) + " ";
                EXPECT_EQ(parts[i].compare(entry.addBefore.size(), number.size(), number), 0)
                    << "round " << round << ": " << parts[i];
            }
        }
    }
}

// Ports that send in parallel split through the component's one socket header at once: each
// segment keeps its own entry's add-before text, and no two messages share a reference.
TEST(SplitForSending, SocketSegmentsOfTwoThreadsAtOnceKeepPrefixAndReference) {
    constexpr int kMessagesEach = 100;  // two threads stay below the 255 references
    CNbsHeader nbs;
    // Each thread writes to its own list and its own flag, so these need no lock and the socket
    // header is the one object the two share.
    std::vector<std::string> firstSegments[2];
    bool prefixesKept[2] = {true, true};
    auto split = [&](int thread) {
        COutboxEntry entry = Entry(Letters(200));  // two segments
        entry.nbsSplitting = 1;
        entry.addBefore = thread == 0 ? "A:" : "B:";
        for (int i = 0; i < kMessagesEach; ++i) {
            std::vector<std::string> parts;
            SplitForSending(parts, entry, nbs);
            for (const std::string& part : parts) {
                // The result is gathered in a flag and checked after the join, and it stays false
                // once a part came with the other thread's prefix.
                prefixesKept[thread] = prefixesKept[thread] && part.starts_with(entry.addBefore);
            }
            firstSegments[thread].push_back(parts.empty() ? "" : parts.front());
        }
    };
    // The second thread and this one split at the same time. The join must come before the checks
    // below, since it makes the other thread's results visible here.
    std::thread other(split, 1);
    split(0);
    other.join();

    EXPECT_TRUE(prefixesKept[0]);
    EXPECT_TRUE(prefixesKept[1]);
    std::set<std::string> references;  // the header's reference octet, after the prefix
    // Both prefixes are two characters long, so the two hex digits of the reference start at index
    // 16 in the segments of either thread.
    const size_t at = std::string("A://SCKL15CC15CC").size();
    for (const auto& segments : firstSegments) {
        for (const std::string& segment : segments) {
            references.insert(segment.substr(at, 2));
        }
    }
    // The set drops duplicates, so one reference used for two messages would leave fewer than 200.
    EXPECT_EQ(references.size(), size_t{2 * kMessagesEach});
}

}  // namespace
}  // namespace revovu
