// Phonebook and character sets against revovu-sim: the commands as the device receives them,
// HEX texts, the free-place search over a full phonebook, and every refusal that keeps outside
// input from changing a command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "port_fixture.h"

namespace revovu::test {
namespace {

using Commands = std::vector<std::string>;

class Phonebook : public PortOnSim {
  protected:
    Phonebook() : PortOnSim({"--echo", "0"}) {}
};

TEST_F(Phonebook, StoragesLimitsAndCharacterSets) {
    std::string list;
    EXPECT_EQ(port_.GetPhonebookStorages(list), 3);
    EXPECT_EQ(list, "FD|ON|SM|");
    EXPECT_EQ(port_.GetPhonebookStorage(), "SM");
    EXPECT_EQ(port_.SetPhonebookStorage("FD"), 1);
    EXPECT_EQ(port_.GetPhonebookStorage(), "FD");
    EXPECT_EQ(port_.SetPhonebookStorage("XX"), 0);
    EXPECT_EQ(port_.GetPhonebookStorage(), "FD");

    int32_t first = 0, last = 0, numberLength = 0, textLength = 0;
    EXPECT_EQ(port_.GetPhonebookInfo(&first, &last, &numberLength, &textLength), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 250);
    EXPECT_EQ(numberLength, 40);
    EXPECT_EQ(textLength, 18);

    std::string sets;
    int count = port_.GetCharacterSets(sets);
    EXPECT_GE(count, 2);
    EXPECT_NE(sets.find("GSM|"), std::string::npos);
    EXPECT_NE(sets.find("HEX|"), std::string::npos);
    EXPECT_EQ(port_.GetCharacterSet(), "GSM");
    EXPECT_EQ(port_.SetCharacterSet("HEX"), 1);
    EXPECT_EQ(port_.DeviceCharacterSet(), "HEX");
    EXPECT_EQ(port_.SetCharacterSet("KLINGON"), 0);
    EXPECT_EQ(port_.DeviceCharacterSet(), "HEX");
    EXPECT_EQ(port_.GetCharacterSet(), "HEX");
}

TEST_F(Phonebook, WriteReadAndDelete) {
    size_t mark = Mark();
    EXPECT_EQ(port_.WritePhonebookEntry("+4912345", "Anna", 1), 1);
    EXPECT_EQ(port_.WritePhonebookEntry("0301234", "Bob", 2), 1);
    EXPECT_EQ(port_.WritePhonebookEntry("", "Nobody", 3), 1);
    EXPECT_EQ(CommandsSince(mark), (Commands{"AT+CPBW=1, \"+4912345\", 145, \"Anna\"",
                                             "AT+CPBW=2, \"0301234\", 129, \"Bob\"",
                                             "AT+CPBW=3, \"\", , \"Nobody\"", "AT"}));
    struct Expected {
        int32_t index;
        const char* number;
        const char* text;
    };
    for (Expected e : {Expected{1, "+4912345", "Anna"}, Expected{2, "0301234", "Bob"},
                       Expected{3, "", "Nobody"}}) {
        ASSERT_EQ(port_.ReadPhonebookEntry(e.index), 1) << e.index;
        const PhonebookEntry* entry = port_.FindPhonebookEntry(e.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->number, e.number);
        EXPECT_EQ(entry->text, e.text);
    }
    EXPECT_EQ(port_.DeletePhonebookEntry(2), 1);
    EXPECT_EQ(port_.ReadPhonebookEntry(2), 0) << "an empty place";
    EXPECT_EQ(port_.ReadPhonebookEntry(251), 0) << "no such place";
    EXPECT_EQ(port_.DeletePhonebookEntry(251), 0);
    EXPECT_EQ(port_.WritePhonebookEntry("1", "Far", 251), 0);
    EXPECT_EQ(port_.FindFreePhonebookIndex(), 2);
    EXPECT_EQ(port_.WritePhonebookEntry("777", "First free", -1), 1);
    ASSERT_EQ(port_.ReadPhonebookEntry(2), 1);
    EXPECT_EQ(port_.FindPhonebookEntry(2)->text, "First free");
}

TEST_F(Phonebook, HexTextsTravelAsGsmCodes) {
    ASSERT_EQ(port_.SetCharacterSet("HEX"), 1);
    size_t mark = Mark();
    EXPECT_EQ(port_.WritePhonebookEntry("123", "AB", 1), 1);
    // '@' is GSM 00 and 'ä' GSM 7B; a quote is harmless as digits.
    EXPECT_EQ(port_.WritePhonebookEntry("124", "@\u00E4\"", 2), 1);
    EXPECT_EQ(CommandsSince(mark), (Commands{"AT+CPBW=1, \"123\", 129, \"4142\"",
                                             "AT+CPBW=2, \"124\", 129, \"007B22\"", "AT"}));
    ASSERT_EQ(port_.ReadPhonebookEntry(1), 1);
    EXPECT_EQ(port_.FindPhonebookEntry(1)->text, "AB");
    ASSERT_EQ(port_.ReadPhonebookEntry(2), 1);
    EXPECT_EQ(port_.FindPhonebookEntry(2)->text, "@\u00E4\"");
    // The device holds the characters themselves: in IRA the text comes back plain.
    ASSERT_EQ(port_.SetCharacterSet("IRA"), 1);
    ASSERT_EQ(port_.ReadPhonebookEntry(1), 1);
    EXPECT_EQ(port_.FindPhonebookEntry(1)->text, "AB");
}

TEST_F(Phonebook, InjectionIsRefusedAndNothingIsSent) {
    // A backspace or DEL edits the line inside the device, a NUL is lost on the way.
    const std::string breakers[] = {"\"",
                                    "\r",
                                    "\n",
                                    std::string(1, 26),
                                    std::string(1, 27),
                                    std::string(30, '\b') + "AT+CMGD=1,4",
                                    std::string(1, '\0'),
                                    "\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F",
                                    "\t",
                                    "\x1F"};
    for (const std::string& b : breakers) {
        size_t mark = Mark();
        EXPECT_EQ(port_.SetPhonebookStorage("SM" + b + ";+CPBW=1"), 0);
        EXPECT_EQ(port_.SetCharacterSet("GSM" + b + ";+CPBW=1"), 0);
        EXPECT_EQ(port_.WritePhonebookEntry("123" + b, "x", 1), 0);
        EXPECT_EQ(port_.WritePhonebookEntry("123", "x" + b + ";+CPBW=1", 1), 0);
        EXPECT_EQ(port_.WritePhonebookEntry("123", "x" + b, -1), 0);
        EXPECT_EQ(CommandsSince(mark), Commands{"AT"}) << static_cast<int>(b[0]);
    }
    for (std::string number : {"12;3", "12,3", "1+2", "12/3", "abc", "12p3"}) {
        size_t mark = Mark();
        EXPECT_EQ(port_.WritePhonebookEntry(number, "x", 1), 0) << number;
        EXPECT_EQ(CommandsSince(mark), Commands{"AT"}) << number;
    }
    EXPECT_EQ(port_.DeviceCharacterSet(), "") << "a refused set is not recorded";
    EXPECT_EQ(port_.GetPhonebookStorage(), "SM");
}

TEST_F(Phonebook, TypedNumberLosesOnlyItsSeparators) {
    size_t mark = Mark();
    EXPECT_EQ(port_.WritePhonebookEntry("+49 (30) 123-4.5", "Anna", 1), 1);
    EXPECT_EQ(CommandsSince(mark), (Commands{"AT+CPBW=1, \"+493012345\", 145, \"Anna\"", "AT"}));
    ASSERT_EQ(port_.ReadPhonebookEntry(1), 1);
    EXPECT_EQ(port_.FindPhonebookEntry(1)->number, "+493012345");
}

// No command line carries a control byte or a quote of the text; whatever the text needs is
// carried as digits, and its own set is the device's again afterwards.
void ExpectLineSafe(const Commands& commands) {
    for (const std::string& command : commands) {
        for (char c : command) {
            EXPECT_GE(static_cast<unsigned char>(c), 0x20) << command;
        }
        EXPECT_EQ(std::count(command.begin(), command.end(), '"') % 2, 0) << command;
    }
}

// In GSM, '@' is the code 00 and '$' 02, 'A' with ring 0E and sharp s 1E: they travel in HEX,
// the set being put back afterwards, and read back as they were written.
TEST_F(Phonebook, TextsWhoseGsmCodesAreControlBytesTravelAsDigits) {
    ASSERT_EQ(port_.GetCharacterSet(), "GSM");
    size_t mark = Mark();
    ASSERT_EQ(port_.WritePhonebookEntry("1", "Jo@n $5 M\u00FCller", 1), 1);
    EXPECT_EQ(CommandsSince(mark),
              (Commands{"AT+CSCS=?", "AT+CSCS=\"HEX\"",
                        "AT+CPBW=1, \"1\", 129, \"4A6F006E200235204D7E6C6C6572\"",
                        "AT+CSCS=\"GSM\"", "AT"}));
    const std::string texts[] = {"Jo@n $5 M\u00FCller", "\u00C5ngstr\u00F6m \u00DF", "say \"hi\""};
    for (int32_t index = 1; const std::string& text : texts) {
        mark = Mark();
        ASSERT_EQ(port_.WritePhonebookEntry("1", text, index), 1) << text;
        ASSERT_EQ(port_.ReadPhonebookEntry(index), 1) << text;
        ExpectLineSafe(CommandsSince(mark));
        EXPECT_EQ(port_.FindPhonebookEntry(index)->text, text);
        EXPECT_EQ(port_.DeviceCharacterSet(), "GSM") << text;
        EXPECT_EQ(port_.GetCharacterSet(), "GSM") << "the device's own set again: " << text;
        ++index;
    }
}

// UCS2 carries every character, also those the GSM alphabet has no place for.
TEST_F(Phonebook, Ucs2CarriesWhatGsmHasNoPlaceFor) {
    ASSERT_EQ(port_.SetCharacterSet("UCS2"), 1);
    size_t mark = Mark();
    ASSERT_EQ(port_.WritePhonebookEntry("1", "M\u00FCller \u20AC", 1), 1);
    EXPECT_EQ(CommandsSince(mark),
              (Commands{"AT+CPBW=1, \"1\", 129, \"004D00FC006C006C00650072002020AC\"", "AT"}));
    ASSERT_EQ(port_.ReadPhonebookEntry(1), 1);
    EXPECT_EQ(port_.FindPhonebookEntry(1)->text, "M\u00FCller \u20AC");
}

// A device in GSM takes the text in the set of digits that carries it: HEX for the whole
// default alphabet with its extension table, UCS2 for every other character. A text that no
// set holds (no UTF-8) is refused, and no place is written.
TEST_F(Phonebook, TextTravelsInTheDigitSetThatCarriesIt) {
    ASSERT_EQ(port_.GetCharacterSet(), "GSM");
    size_t mark = Mark();
    ASSERT_EQ(port_.WritePhonebookEntry("1", "5\u20AC [x]", 1), 1);
    ASSERT_EQ(port_.WritePhonebookEntry("2", "\u041F\u0440\u0438\u0432\u0435\u0442", 2), 1);
    EXPECT_EQ(
        CommandsSince(mark),
        (Commands{"AT+CSCS=?", "AT+CSCS=\"HEX\"", "AT+CPBW=1, \"1\", 129, \"351B65201B3C781B3E\"",
                  "AT+CSCS=\"GSM\"", "AT+CSCS=?", "AT+CSCS=\"UCS2\"",
                  "AT+CPBW=2, \"2\", 129, \"041F04400438043204350442\"", "AT+CSCS=\"GSM\"", "AT"}));
    ASSERT_EQ(port_.ReadPhonebookEntry(1), 1);
    EXPECT_EQ(port_.FindPhonebookEntry(1)->text, "5\u20AC [x]");
    ASSERT_EQ(port_.ReadPhonebookEntry(2), 1);
    EXPECT_EQ(port_.FindPhonebookEntry(2)->text, "\u041F\u0440\u0438\u0432\u0435\u0442");

    mark = Mark();
    EXPECT_EQ(port_.WritePhonebookEntry("1", "5\xFF", 3), 0);
    EXPECT_EQ(port_.WritePhonebookEntry("1", "5\xFF", -1), 0);
    Commands sent = CommandsSince(mark);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& c) { return c.starts_with("AT+CPBW"); }),
              0);
    EXPECT_EQ(port_.GetCharacterSet(), "GSM");
    EXPECT_EQ(port_.ReadPhonebookEntry(3), 0) << "nothing was stored";
}

TEST_F(Phonebook, ReadingTheSamePlaceTwiceGivesTheSameText) {
    ASSERT_EQ(port_.GetCharacterSet(), "GSM");
    ASSERT_EQ(port_.WritePhonebookEntry("1", "\u00E4$", 1), 1);  // GSM codes 7B and 02
    ASSERT_EQ(port_.ReadPhonebookEntry(1), 1);
    ASSERT_EQ(port_.ReadPhonebookEntry(1), 1);
    EXPECT_EQ(port_.PhonebookCache().size(), 1u);
    EXPECT_EQ(port_.FindPhonebookEntry(1)->text, "\u00E4$");
}

// A SIM phonebook with every one of its 250 places taken.
class FullPhonebook : public PortOnSim {
  protected:
    FullPhonebook() : PortOnSim({"--echo", "0", "--phonebook", FullFile()}) {}
    ~FullPhonebook() override { std::remove(FullFile().c_str()); }

    static const std::string& FullFile() {
        static const std::string path = [] {
            std::string file = "/tmp/revovu-full-phonebook-" + std::to_string(getpid());
            std::ofstream out(file);
            for (int i = 1; i <= 250; ++i) {
                out << R"({"index": )" << i << R"(, "number": "4930)" << i
                    << R"(", "type": 145, "text": "N)" << i << "\"}\n";
            }
            return file;
        }();
        return path;
    }
};

TEST_F(FullPhonebook, NoFreePlaceAfter251Transactions) {
    size_t mark = Mark();
    EXPECT_EQ(port_.FindFreePhonebookIndex(), -1);
    Commands sent = CommandsSince(mark);
    ASSERT_EQ(sent.size(), 252u) << "251 and the fence";
    EXPECT_EQ(sent[0], "AT+CPBR=?");
    EXPECT_EQ(sent[1], "AT+CPBR=1");
    EXPECT_EQ(sent[250], "AT+CPBR=250");
    EXPECT_EQ(port_.PhonebookCache().size(), 250u);
    EXPECT_EQ(port_.FindPhonebookEntry(17)->number, "+493017") << "type 145 gets its plus";

    // In a set of raw GSM codes the search reads in UCS2, which holds every character, with
    // one change of set around it.
    ASSERT_EQ(port_.GetCharacterSet(), "GSM");
    mark = Mark();
    EXPECT_EQ(port_.FindFreePhonebookIndex(), -1);
    sent = CommandsSince(mark);
    ASSERT_EQ(sent.size(), 255u);
    EXPECT_EQ(sent[0], "AT+CPBR=?");
    EXPECT_EQ(sent[2], "AT+CSCS=\"UCS2\"");
    EXPECT_EQ(sent[3], "AT+CPBR=1");
    EXPECT_EQ(sent[253], "AT+CSCS=\"GSM\"");
    EXPECT_EQ(port_.FindPhonebookEntry(250)->text, "N250");

    mark = Mark();
    EXPECT_EQ(port_.WritePhonebookEntry("110", "Police", -1), 0);
    sent = CommandsSince(mark);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& c) { return c.starts_with("AT+CPBW"); }),
              0);
}

// A device that does not answer: every operation gives its failure value at once.
class SilentDevice : public PortOnSim {};

TEST_F(SilentDevice, EveryOperationFails) {
    registry_.SetTiming("Command Timeout", 50);
    ASSERT_EQ(port_.SetCharacterSet("HEX"), 1);
    sim_.Unplug();
    std::string list = "untouched";
    EXPECT_EQ(port_.GetPhonebookStorages(list), -1);
    EXPECT_EQ(port_.GetCharacterSets(list), -1);
    EXPECT_EQ(list, "untouched");
    EXPECT_EQ(port_.SetPhonebookStorage("SM"), 0);
    EXPECT_EQ(port_.GetPhonebookStorage(), "");
    EXPECT_EQ(port_.GetPhonebookInfo(), 0);
    EXPECT_EQ(port_.ReadPhonebookEntry(1), 0);
    EXPECT_EQ(port_.WritePhonebookEntry("1", "x", 1), 0);
    EXPECT_EQ(port_.WritePhonebookEntry("1", "x", -1), 0);
    EXPECT_EQ(port_.DeletePhonebookEntry(1), 0);
    EXPECT_EQ(port_.FindFreePhonebookIndex(), -1);
    EXPECT_EQ(port_.SetCharacterSet("GSM"), 0);
    EXPECT_EQ(port_.GetCharacterSet(), "");
    EXPECT_EQ(port_.DeviceCharacterSet(), "HEX") << "unchanged by failures";
}

}  // namespace
}  // namespace revovu::test
