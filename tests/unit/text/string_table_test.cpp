// The compiled-in string tables against their sources in resources/.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/string_table.h"

namespace revovu {
namespace {

// identifier -> text as written in the table file (UTF-8, escapes resolved).
using Table = std::map<unsigned, std::string>;

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // Stepping past the escaped character keeps it from being read again: two backslashes
        // followed by n give one backslash and the letter n, not a line feed.
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

// Expects lines made of a number and a quoted text; empty lines and those starting with # are
// skipped. An identifier that occurs twice keeps its last text.
Table ReadTable(const std::string& name) {
    std::ifstream in(std::string(REVOVU_TEST_SOURCE_DIR) + "/resources/" + name);
    EXPECT_TRUE(in) << name;
    Table table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Searching from both ends leaves quotes inside the text alone, as in entry 141, whose %s
        // is itself quoted.
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        // A line with a single quote gives the same position twice, and one without quotes gives
        // npos twice, so both are reported here.
        EXPECT_LT(open, close) << line;
        table[std::stoul(line.substr(0, open))] = Unescape(line.substr(open + 1, close - open - 1));
    }
    return table;
}

TEST(StringTable, HoldsEveryIdentifierOfBothSourcesInBothLanguages) {
    const Table english = ReadTable("strings.en.txt");
    const Table german = ReadTable("strings.de.txt");
    // The maps iterate in ascending order without duplicates, so the comparison below also
    // requires StringTableIds to be sorted and free of repeats.
    std::vector<unsigned> sourceIds;
    for (const auto& [id, text] : english)
        sourceIds.push_back(id);
    std::vector<unsigned> germanIds;
    for (const auto& [id, text] : german)
        germanIds.push_back(id);

    EXPECT_EQ(sourceIds, germanIds);
    EXPECT_EQ(StringTableIds(), sourceIds);
    for (unsigned id : StringTableIds()) {
        EXPECT_FALSE(LoadString(id, Language::English).empty()) << id;
        EXPECT_FALSE(LoadString(id, Language::German).empty()) << id;
    }
}

// Every character of the tables has a place in Windows-1252, so loading loses nothing.
TEST(StringTable, LoadsEveryTextUnchangedAsInternalText) {
    for (const auto& [language, file] : {std::pair{Language::English, "strings.en.txt"},
                                         std::pair{Language::German, "strings.de.txt"}}) {
        for (const auto& [id, text] : ReadTable(file)) {
            EXPECT_EQ(LoadString(id, language), text) << file << " " << id;
        }
    }
}

TEST(StringTable, KnownEntries) {
    struct Case {
        unsigned id;
        std::string english;
        std::string german;  // UTF-8 here; the table gives Windows-1252
    };
    // The %s placeholders are expected back unfilled: LoadString does no formatting.
    const Case cases[] = {
        {100, "Parvela GSM/PCS Component", "Parvela GSM/PCS-Komponente"},
        {148, "Parvela GSM/PCS", "Parvela GSM/PCS"},
        {131, "Message to %s successfully sent: ", "Nachricht an %s erfolgreich versandt: "},
        {132, "Error while sending a message to %s: ", "Fehler beim Senden der Nachricht an %s: "},
        {133, "Message to %s transmitted to the outbox: ",
         "Nachricht an %s wurde in den Postausgang übertragen: "},
        {134, "A message from %s was received: ", "Es wurde eine Nachricht von %s empfangen: "},
        {135, "an unknown sender", "einem unbekannten Absender"},
        {141, "Enter the PIN of the SIM Card in the device on port \"%s\".",
         "Geben Sie die PIN für die SIM-Karte in dem Gerät an der Schnittstelle \"%s\" ein."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadString(c.id, Language::English), c.english) << c.id;
        EXPECT_EQ(LoadString(c.id, Language::German), c.german) << c.id;
    }
    // The internal text is UTF-8, as the tables are written: "ü" of entry 133.
    EXPECT_NE(LoadString(133, Language::German).find("\u00FC"), std::string::npos);
}

TEST(StringTable, UnknownIdentifierGivesEmptyText) {
    // 119 lies between known entries such as 100 and 148, so a gap must behave like a number
    // outside the table.
    for (unsigned id : {0u, 10u, 99u, 119u, 237u, 65535u}) {
        EXPECT_EQ(LoadString(id, Language::English), "") << id;
        EXPECT_EQ(LoadString(id, Language::German), "") << id;
    }
}

}  // namespace
}  // namespace revovu
