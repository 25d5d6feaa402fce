// How the phonebook and character-set commands read what a device answers, well formed or
// not, played by a scripted device on a pseudo-terminal.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "device/gsm_device.h"
#include "pty_pair.h"
#include "temp_registry.h"

namespace revovu {
namespace {

// The final result that ends a good answer. An answer with neither this nor an error line ends
// only when the command timeout runs out.
const std::string kOk = "\r\nOK\r\n";

// The device opens one end of a pseudo-terminal and the test plays the modem at the other. The
// settle delays are set to 0 before Connect so that the tests run quickly. The members are
// destroyed in reverse order, so the device goes while its terminal and the registry still exist.
class PhonebookAnswers : public ::testing::Test {
  protected:
    PhonebookAnswers() {
        registry_.SetTiming("DTR Settle", 0);
        registry_.SetTiming("Disconnect Settle", 0);
        registry_.SetTiming("Command Timeout", 300);  // answers without a final result
        device_.SetPortName(pty_.slavePath());
    }
    void SetUp() override { ASSERT_EQ(device_.Connect(), 1); }

    // Runs the operation while the device answers each command line with the next answer;
    // the command lines it received are kept in commands_.
    template <typename Operation>
    auto Play(const std::vector<std::string>& answers, Operation operation) {
        // The operation blocks until its answer comes, so it runs on another thread while this one
        // plays the device.
        auto result = std::async(std::launch::async, operation);
        commands_.clear();
        for (const std::string& answer : answers) {
            // The answer goes out only after a whole command line has come in, so each answer
            // meets its own command. Only as many commands are read as there are answers; a test
            // that must rule out a further one listens again afterwards.
            commands_.push_back(pty_.ReceiveUntil("\r"));
            pty_.Send(answer);
        }
        // Waiting for the end here also keeps alive what the operation captured by reference.
        return result.get();
    }

    test::TempRegistry registry_;
    test::PtyPair pty_;
    CGsmDevice device_;
    std::vector<std::string> commands_;
};

// Only quoted items count, and each is followed by "|" in the list. A recognised line without any
// gives 0 and an empty list; an answer that has no complete line gives -1 and leaves the caller's
// string alone. An item whose closing quote is missing ends the list but keeps those before it.
TEST_F(PhonebookAnswers, QuotedLists) {
    struct Case {
        std::string answer;
        int count;
        std::string list;
    };
    const Case cases[] = {
        {"\r\n+CPBS: (\"SM\",\"FD\")\r\n" + kOk, 2, "SM|FD|"},
        {"AT+CPBS=?\r\r\n+CPBS: (\"SM\",\"FD\",\"ON\")\r\n" + kOk, 3, "SM|FD|ON|"},  // echo
        {"\r\n+CPBS: (SM,FD)\r\n" + kOk, 0, ""},
        {"\r\n+CPBS: (\"SM\",\"FD)\r\n" + kOk, 1, "SM|"},  // the open item is not taken
        {"\r\n+CPBS: ()\r\n" + kOk, 0, ""},
        {kOk, -1, "untouched"},                           // no prefix
        {"\r\n+CPBS: (\"SM\",\"FD\")", -1, "untouched"},  // no CR after it
    };
    for (const Case& c : cases) {
        std::string list = "untouched";
        int count = Play({c.answer}, [&] { return device_.GetPhonebookStorages(list); });
        EXPECT_EQ(count, c.count) << c.answer;
        EXPECT_EQ(list, c.list) << c.answer;
        EXPECT_EQ(commands_[0], "AT+CPBS=?\r");
    }
    std::string sets = "untouched";
    EXPECT_EQ(Play({"\r\n+CSCS: (\"GSM\",\"IRA\")\r\n" + kOk},
                   [&] { return device_.GetCharacterSets(sets); }),
              2);
    EXPECT_EQ(sets, "GSM|IRA|");
    EXPECT_EQ(commands_[0], "AT+CSCS=?\r");
    // The failed query must not clear the list the call before filled in.
    EXPECT_EQ(Play({"\r\nERROR\r\n"}, [&] { return device_.GetCharacterSets(sets); }), -1);
    EXPECT_EQ(sets, "GSM|IRA|");
}

// The answer "(1-250),40,18" gives the first place, the last place, the longest number and the
// longest text. All four must be there or the call gives 0. Values behind the fourth are ignored,
// so "(0-99),20,14,0,0" reads as 0, 99, 20, 14. Without a CR the last number might go on, so it is
// not taken.
TEST_F(PhonebookAnswers, Limits) {
    struct Case {
        std::string answer;
        int result;
        int32_t first = 0, last = 0, numberLength = 0, textLength = 0;
    };
    const Case cases[] = {
        {"\r\n+CPBR: (1-250),40,18\r\n" + kOk, 1, 1, 250, 40, 18},
        {"AT+CPBR=?\r\r\n+CPBR: (1-250),40,18\r\n" + kOk, 1, 1, 250, 40, 18},
        {"\r\n+CPBR: (0-99),20,14,0,0\r\n" + kOk, 1, 0, 99, 20, 14},
        {"\r\n+CPBR:(1-250),40,18\r\n" + kOk, 1, 1, 250, 40, 18},
        {kOk, 0},                                   // no prefix
        {"\r\n+CPBR: (250),40,18\r\n" + kOk, 0},    // no hyphen
        {"\r\n+CPBR: (1-250)\r\n" + kOk, 0},        // no comma
        {"\r\n+CPBR: (1-250),40\r\n" + kOk, 0},     // no text length
        {"\r\n+CPBR: (1-250),xx,18\r\n" + kOk, 0},  // no number
        {"\r\n+CPBR: (-),40,18\r\n" + kOk, 0},      // no digits
        {"\r\n+CPBR: (1-250),40,18", 0},            // no CR after the text length
        {"\r\n+CME ERROR: 3\r\n", 0},
    };
    for (const Case& c : cases) {
        // A value that no answer in the table contains, so an output that was written can be told
        // from one left alone.
        int32_t values[4] = {-7, -7, -7, -7};
        int result = Play({c.answer}, [&] {
            return device_.GetPhonebookInfo(&values[0], &values[1], &values[2], &values[3]);
        });
        EXPECT_EQ(result, c.result) << c.answer;
        EXPECT_EQ(commands_[0], "AT+CPBR=?\r");
        if (c.result == 1) {
            EXPECT_EQ(values[0], c.first) << c.answer;
            EXPECT_EQ(values[1], c.last) << c.answer;
            EXPECT_EQ(values[2], c.numberLength) << c.answer;
            EXPECT_EQ(values[3], c.textLength) << c.answer;
        } else {
            EXPECT_EQ(values[0], -7) << "nothing given out: " << c.answer;
        }
    }
}

// Type 145 marks an international number, which gets a "+" if it has none: 4912345 becomes
// +4912345, while an empty number stays empty and one of type 129 is left as it is. Leading blanks
// of the number are dropped. A comma inside the quotes belongs to the text, and the text is
// converted from GSM codes, 02 to '$' and 7B to an a umlaut.
TEST_F(PhonebookAnswers, Entries) {
    struct Case {
        std::string answer;
        int result;
        std::string number, text;
    };
    const Case cases[] = {
        {"\r\n+CPBR: 1,\"+4912345\",145,\"Anna\"\r\n" + kOk, 1, "+4912345", "Anna"},
        {"AT+CPBR=1\r\r\n+CPBR: 1,\"4912345\",145,\"Anna\"\r\n" + kOk, 1, "+4912345", "Anna"},
        {"\r\n+CPBR: 1,\"4912345\",129,\"Anna\"\r\n" + kOk, 1, "4912345", "Anna"},
        {"\r\n+CPBR: 1,\"  030\",129,\"A, B\"\r\n" + kOk, 1, "030", "A, B"},
        {"\r\n+CPBR: 1,\"\",145,\"\"\r\n" + kOk, 1, "", ""},
        {"\r\n+CPBR: 1,\"1\",129,\"\x02\x7B\"\r\n" + kOk, 1, "1", "$\u00E4"},  // GSM codes
        {kOk, 0, "", ""},  // an empty place (07.07)
        {"\r\nno entry\r\n" + kOk, 0, "", ""},
        {"\r\n+CME ERROR: 21\r\n", 0, "", ""},
        {"\r\nERROR\r\n", 0, "", ""},
        {"\r\n+CPBR: 1,\"123\",129,\"Anna\r\n" + kOk, 0, "", ""},  // the text's quote missing
        {"\r\n+CPBR: 1,\"123\"\r\n" + kOk, 0, "", ""},             // no type
        {"\r\n+CPBR: 1,\"123" + kOk, 0, "", ""},
    };
    for (const Case& c : cases) {
        int result = Play({c.answer}, [&] { return device_.ReadPhonebookEntry(1); });
        EXPECT_EQ(result, c.result) << c.answer;
        EXPECT_EQ(commands_[0], "AT+CPBR=1\r");
        const PhonebookEntry* entry = device_.FindPhonebookEntry(1);
        // After a failed read the cache is not compared, since the cases share one device and
        // place 1 may still hold the entry of an earlier case.
        if (c.result == 1) {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->number, c.number) << c.answer;
            EXPECT_EQ(entry->text, c.text) << c.answer;
        }
    }
    EXPECT_EQ(device_.PhonebookCache().size(), 1u) << "one entry per index";
}

TEST_F(PhonebookAnswers, HexEntries) {
    // The device object remembers the set once the modem says OK, and later reads decode the text
    // by it.
    ASSERT_EQ(Play({kOk}, [&] { return device_.SetCharacterSet("HEX"); }), 1);
    struct Case {
        std::string field;
        int result;
        std::string text;
    };
    // Two digits make one GSM code, so 00027B is 00, 02 and 7B. An odd digit or one that is not
    // hexadecimal refuses the whole entry, whereas a code above 7F only turns into a space.
    const Case cases[] = {
        {"4142", 1, "AB"}, {"00027B", 1, "@$\u00E4"},  // GSM codes as digit pairs
        {"", 1, ""},       {"414", 0, ""},             // half an octet
        {"41G2", 0, ""},   {"AB", 1, " "},  // 0xAB is past the GSM table: no character there
    };
    for (const Case& c : cases) {
        int result = Play({"\r\n+CPBR: 7,\"123\",129,\"" + c.field + "\"\r\n" + kOk},
                          [&] { return device_.ReadPhonebookEntry(7); });
        EXPECT_EQ(result, c.result) << c.field;
        if (c.result == 1) {
            EXPECT_EQ(device_.FindPhonebookEntry(7)->text, c.text) << c.field;
        }
    }
}

// Here four digits make one character: 004A006F is 004A and 006F, "Jo". Fields of five or six
// digits leave a character incomplete, and the entry is refused rather than cut short.
TEST_F(PhonebookAnswers, Ucs2Entries) {
    ASSERT_EQ(Play({kOk}, [&] { return device_.SetCharacterSet("UCS2"); }), 1);
    struct Case {
        std::string field;
        int result;
        std::string text;
    };
    const Case cases[] = {
        {"004A006F", 1, "Jo"},
        {"004000240022", 1, "@$\""},
        {"00FC20AC", 1, "\u00FC\u20AC"},  // u umlaut and the euro sign of Windows-1252
        {"04100", 0, ""},                 // not whole characters
        {"004A00", 0, ""},
        {"004G", 0, ""},
    };
    for (const Case& c : cases) {
        int result = Play({"\r\n+CPBR: 7,\"123\",129,\"" + c.field + "\"\r\n" + kOk},
                          [&] { return device_.ReadPhonebookEntry(7); });
        EXPECT_EQ(result, c.result) << c.field;
        EXPECT_EQ(commands_[0], "AT+CPBR=7\r") << "UCS2 carries every text: no other set";
        if (c.result == 1) {
            EXPECT_EQ(device_.FindPhonebookEntry(7)->text, c.text) << c.field;
        }
    }
}

// A device in GSM that offers no set of digits: texts whose GSM codes are line-safe go as they
// are, without a look at the sets; '@' (GSM 00) and '$' (GSM 02) cannot go at all.
TEST_F(PhonebookAnswers, WithoutASetOfDigitsControlCodesAreRefused) {
    // Setting GSM explicitly tells the object which set is active, so the write below needs no
    // query first.
    ASSERT_EQ(Play({kOk}, [&] { return device_.SetCharacterSet("GSM"); }), 1);
    EXPECT_EQ(Play({kOk}, [&] { return device_.WritePhonebookEntry("1", "Anna", 1); }), 1);
    EXPECT_EQ(commands_, std::vector<std::string>{"AT+CPBW=1, \"1\", 129, \"Anna\"\r"});
    // The quote is refused like the two control codes, because it would end the quoted field
    // early. In each case the device is asked for its sets, offers none made of digits, and the
    // call gives 0.
    for (std::string text : {"Jo@n", "$5", "x\"y"}) {
        EXPECT_EQ(Play({"\r\n+CSCS: (\"GSM\",\"IRA\")\r\n" + kOk},
                       [&] { return device_.WritePhonebookEntry("1", text, 1); }),
                  0)
            << text;
        EXPECT_EQ(commands_, std::vector<std::string>{"AT+CSCS=?\r"}) << text;
        // Play has read just the one query, so this silence is what shows that no AT+CPBW
        // followed.
        EXPECT_EQ(pty_.ReceiveUntil("\r", std::chrono::milliseconds(200)), "") << text;
    }
    EXPECT_EQ(device_.DeviceCharacterSet(), "GSM");
}

TEST_F(PhonebookAnswers, ReadingAgainReplacesTheEntryConvertedAlike) {
    // The literal is split after 02 because a hex escape takes in every hex digit that follows,
    // and 'B' is one.
    const std::string answer =
        "\r\n+CPBR: 3,\"123\",129,\"\x02"
        "B\"\r\n" +
        kOk;
    ASSERT_EQ(Play({answer}, [&] { return device_.ReadPhonebookEntry(3); }), 1);
    // The second answer for place 3 must replace the first instead of adding to it, and must be
    // converted as well: 02 and 'C' give "$C".
    ASSERT_EQ(Play({"\r\n+CPBR: 3,\"456\",129,\"\x02"
                    "C\"\r\n" +
                    kOk},
                   [&] { return device_.ReadPhonebookEntry(3); }),
              1);
    ASSERT_EQ(device_.PhonebookCache().size(), 1u);
    EXPECT_EQ(device_.FindPhonebookEntry(3)->number, "456");
    EXPECT_EQ(device_.FindPhonebookEntry(3)->text, "$C") << "converted from GSM both times";
}

// A good answer both returns the set and records it as the one in use, which decides how later
// texts are decoded. A failed query or a refused change must therefore leave the recorded set as
// it was, here UCS2.
TEST_F(PhonebookAnswers, CharacterSetAndStorageQueries) {
    EXPECT_EQ(Play({"\r\n+CSCS: \"UCS2\"\r\n" + kOk}, [&] { return device_.GetCharacterSet(); }),
              "UCS2");
    EXPECT_EQ(device_.DeviceCharacterSet(), "UCS2");
    EXPECT_EQ(commands_[0], "AT+CSCS?\r");
    // In turn: no final result, so the timeout ends it; no +CSCS line; a name without its closing
    // quote; an error.
    for (std::string answer : {std::string("\r\n+CSCS: \"GSM\"\r\n"), kOk,
                               "\r\n+CSCS: \"GSM\r\n" + kOk, std::string("\r\nERROR\r\n")}) {
        EXPECT_EQ(Play({answer}, [&] { return device_.GetCharacterSet(); }), "") << answer;
        EXPECT_EQ(device_.DeviceCharacterSet(), "UCS2") << "unchanged by " << answer;
    }
    EXPECT_EQ(Play({"\r\nERROR\r\n"}, [&] { return device_.SetCharacterSet("HEX"); }), 0);
    EXPECT_EQ(device_.DeviceCharacterSet(), "UCS2");

    // Only the quoted name is returned; the two numbers behind it are left out.
    EXPECT_EQ(
        Play({"\r\n+CPBS: \"FD\",3,250\r\n" + kOk}, [&] { return device_.GetPhonebookStorage(); }),
        "FD");
    EXPECT_EQ(commands_[0], "AT+CPBS?\r");
    EXPECT_EQ(Play({"\r\n+CME ERROR: 3\r\n"}, [&] { return device_.GetPhonebookStorage(); }), "");
}

TEST_F(PhonebookAnswers, FreePlaceSearch) {
    // Places 1 and 2 taken, 3 answers with an error: that counts as free.
    std::vector<std::string> answers = {
        "\r\n+CPBR: (1-5),40,18\r\n" + kOk, "\r\n+CPBR: 1,\"1\",129,\"a\"\r\n" + kOk,
        "\r\n+CPBR: 2,\"2\",129,\"b\"\r\n" + kOk, "\r\n+CME ERROR: 22\r\n"};
    // The search asks for the limits, then reads from the first place on and stops at the first
    // that yields no entry, here 3 of 1 to 5. That makes four commands for four answers.
    EXPECT_EQ(Play(answers, [&] { return device_.FindFreePhonebookIndex(); }), 3);
    EXPECT_EQ(commands_, (std::vector<std::string>{"AT+CPBR=?\r", "AT+CPBR=1\r", "AT+CPBR=2\r",
                                                   "AT+CPBR=3\r"}));
    // Without the limits there is nothing to search: one transaction, no place.
    EXPECT_EQ(Play({"\r\nERROR\r\n"}, [&] { return device_.FindFreePhonebookIndex(); }), -1);
    // Play answered one command only, so the silence shows that no place was read once the limits
    // had failed.
    EXPECT_EQ(pty_.ReceiveUntil("\r", std::chrono::milliseconds(200)), "");
}

}  // namespace
}  // namespace revovu
