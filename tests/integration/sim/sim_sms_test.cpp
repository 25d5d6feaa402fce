// Messages: listing, reading and deleting the stores in PDU and text mode, sending in both
// modes, the send faults, and what the record file keeps of each submission.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace revovu::test {
namespace {

const std::string kOk = "\r\nOK\r\n";
// A DELIVER with an 8-octet service-centre part; its TPDU is 32 octets.
const std::string kDeliver =
    "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";
// The service-centre part is 8 octets, which makes 16 hex digits to cut off. kDeliver has to stay
// defined above this line, since these globals are initialised in order.
const std::string kDeliverTpdu = kDeliver.substr(16);
// A SUBMIT of "Hi" to +123 with the sim's service centre in front; its TPDU is 12 octets.
const std::string kSubmit = "07919471016700001100039121F30000FF02C834";
// The same 16 digits come off here, leaving the 24 digits, or 12 octets, that AT+CMGS=12
// announces.
const std::string kSubmitTpdu = kSubmit.substr(16);

// It has no "stat", so it starts out unread, and the first listing shows it as REC UNREAD.
const nlohmann::json kTextMessage = {
    {"from", "+491701112223"}, {"timestamp", "24/05/01,12:30:00+08"}, {"text", "Hello"}};
// The explicit "stat" makes it read from the start, so that one listing covers both states.
const nlohmann::json kSecondTextMessage = {{"from", "+4930123"},
                                           {"timestamp", "24/05/02,08:00:00-04"},
                                           {"text", "Second"},
                                           {"stat", "REC READ"}};

// A dialogue may carry a fourth part, the messages in the store at the start. Without an "index"
// they fill the places from the first one on. Listing or reading a message marks it as read, so
// repeating the same command can give a different answer: AT+CMGL=4 shows state 0 and then 1, and
// AT+CMGL without an argument, which lists unread messages, comes back empty the second time.
const std::vector<Dialogue>& SmsDialogues() {
    // Some answers are easy to misread. Deleting place 2 twice gives OK both times, while place 6
    // of a store of 5 gives 321. Delete flag 1 removes the read message in place 1 and keeps the
    // unread one in 2. AT+CPMS="ME" moves only the first of the three stores. The length 5 in the
    // detailed header counts the characters of "Hello", not its ten HEX digits. A wrong length is
    // refused only after the body, but 0 gets no prompt at all. Failed sends use up no reference,
    // so the first success after two failures is 0.
    static const std::vector<Dialogue> dialogues = {
        {"pdu_listing_marks_read",
         {"--echo", "0"},
         {{"AT+CMGL=4\r", "\r\n+CMGL: 1,0,,32\r\n" + kDeliver + "\r\n" + kOk},
          {"AT+CMGL=4\r", "\r\n+CMGL: 1,1,,32\r\n" + kDeliver + "\r\n" + kOk},
          {"AT+CMGL=0\r", kOk},
          {"AT+CMGL=1\r", "\r\n+CMGL: 1,1,,32\r\n" + kDeliver + "\r\n" + kOk}},
         {{{"pdu", kDeliver}}}},
        {"pdu_listing_without_stat_lists_unread",
         {"--echo", "0"},
         {{"AT+CMGL\r", "\r\n+CMGL: 1,0,,32\r\n" + kDeliver + "\r\n" + kOk}, {"AT+CMGL\r", kOk}},
         {{{"pdu", kDeliver}}}},
        {"pdu_read_and_delete",
         {"--echo", "0", "--store-size", "5"},
         {{"AT+CMGR=2\r", "\r\n+CMGR: 0,,32\r\n" + kDeliver + "\r\n" + kOk},
          {"AT+CMGR=2\r", "\r\n+CMGR: 1,,32\r\n" + kDeliver + "\r\n" + kOk},
          {"AT+CMGR=1\r", "\r\n+CMS ERROR: 321\r\n"},
          {"AT+CPMS?\r", "\r\n+CPMS: \"SM\",1,5,\"SM\",1,5,\"SM\",1,5\r\n" + kOk},
          {"AT+CMGD=2\r", kOk},
          {"AT+CMGD=2\r", kOk},
          {"AT+CMGD=6\r", "\r\n+CMS ERROR: 321\r\n"},
          {"AT+CMGL=4\r", kOk},
          {"AT+CPMS?\r", "\r\n+CPMS: \"SM\",0,5,\"SM\",0,5,\"SM\",0,5\r\n" + kOk}},
         {{{"pdu", kDeliver}, {"index", 2}}}},
        {"delete_flags",
         {"--echo", "0"},
         {{"AT+CMGD=1,1\r", kOk},
          {"AT+CMGL=4\r", "\r\n+CMGL: 2,0,,32\r\n" + kDeliver + "\r\n" + kOk},
          {"AT+CMGD=0,4\r", kOk},
          {"AT+CMGL=4\r", kOk}},
         {{{"pdu", kDeliver}, {"stat", 1}}, {{"pdu", kDeliver}}}},
        {"pdu_without_service_centre_part",
         {"--echo", "0", "--no-smsc-in-pdu"},
         {{"AT+CMGL=4\r", "\r\n+CMGL: 1,0,,32\r\n" + kDeliverTpdu + "\r\n" + kOk}},
         {{{"pdu", kDeliver}}}},
        {"first_index_zero",
         {"--echo", "0", "--first-index", "0"},
         {{"AT+CMGL=4\r", "\r\n+CMGL: 0,0,,32\r\n" + kDeliver + "\r\n" + kOk}},
         {{{"pdu", kDeliver}}}},
        {"text_listing",
         {"--echo", "0"},
         {{"AT+CMGF=1\r", kOk},
          {"AT+CMGL=\"ALL\"\r",
           "\r\n+CMGL: 1,\"REC UNREAD\",\"+491701112223\",,\"24/05/01,12:30:00+08\"\r\nHello\r\n"
           "+CMGL: 2,\"REC READ\",\"+4930123\",,\"24/05/02,08:00:00-04\"\r\nSecond\r\n" +
               kOk},
          {"AT+CMGL=\"REC UNREAD\"\r", kOk},
          {"AT+CMGR=2\r",
           "\r\n+CMGR: \"REC READ\",\"+4930123\",,\"24/05/02,08:00:00-04\"\r\nSecond\r\n" + kOk}},
         {kTextMessage, kSecondTextMessage}},
        {"shape_text_listing_with_blank_lines",
         {"--echo", "0", "--cmgl-blank-line"},
         {{"AT+CMGF=1\r", kOk},
          {"AT+CMGL=\"ALL\"\r",
           "\r\n+CMGL: 1,\"REC UNREAD\",\"+491701112223\",,\"24/05/01,12:30:00+08\"\r\nHello\r\n"
           "\r\n+CMGL: 2,\"REC READ\",\"+4930123\",,\"24/05/02,08:00:00-04\"\r\nSecond\r\n" +
               kOk}},
         {kTextMessage, kSecondTextMessage}},
        {"text_listing_with_header_details_and_hex_text",
         {"--echo", "0"},
         {{"AT+CMGF=1;+CSDH=1;+CSCS=\"HEX\"\r", kOk},
          {"AT+CMGL=\"ALL\"\r",
           "\r\n+CMGL: 1,\"REC UNREAD\",\"+491701112223\",,\"24/05/01,12:30:00+08\",145,5\r\n"
           "48656C6C6F\r\n" +
               kOk}},
         {kTextMessage}},
        {"text_without_timestamp",
         {"--echo", "0"},
         {{"AT+CMGF=1\r", kOk},
          {"AT+CMGL=\"ALL\"\r", "\r\n+CMGL: 1,\"REC UNREAD\",\"12345\",\r\nno time\r\n" + kOk}},
         {{{"from", "12345"}, {"text", "no time"}}}},
        {"messages_show_only_in_the_format_they_have",
         {"--echo", "0"},
         {{"AT+CMGL=4\r", "\r\n+CMGL: 2,0,,32\r\n" + kDeliver + "\r\n" + kOk},
          {"AT+CMGF=1\r", kOk},
          {"AT+CMGL=\"ALL\"\r",
           "\r\n+CMGL: 1,\"REC UNREAD\",\"+491701112223\",,\"24/05/01,12:30:00+08\"\r\nHello\r\n" +
               kOk}},
         {kTextMessage, {{"pdu", kDeliver}}}},
        {"listing_arguments_follow_the_format",
         {"--echo", "0"},
         {{"AT+CMGL=\"ALL\"\r", "\r\n+CMS ERROR: 304\r\n"},
          {"AT+CMGL=5\r", "\r\n+CMS ERROR: 304\r\n"},
          {"AT+CMGF=1\r", kOk},
          {"AT+CMGL=4\r", "\r\n+CMS ERROR: 305\r\n"},
          {"AT+CMGL=\"EVERYTHING\"\r", "\r\n+CMS ERROR: 305\r\n"}}},
        {"preferred_storage",
         {"--echo", "0", "--store-size", "10"},
         {{"AT+CPMS=?\r", "\r\n+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\"),(\"ME\",\"SM\")\r\n" + kOk},
          {"AT+CPMS=\"ME\"\r", "\r\n+CPMS: 0,10,1,10,1,10\r\n" + kOk},
          {"AT+CMGL=4\r", kOk},
          {"AT+CPMS=\"SM\",\"SM\",\"SM\"\r", "\r\n+CPMS: 1,10,1,10,1,10\r\n" + kOk},
          {"AT+CPMS=\"XX\"\r", "\r\n+CMS ERROR: 302\r\n"}},
         {{{"pdu", kDeliver}}}},
        {"pdu_send",
         {"--echo", "0"},
         {{"AT+CMGS=12\r", "\r\n> "},
          {kSubmit + "\x1a", "\r\n+CMGS: 0\r\n" + kOk},
          {"AT+CMGS=12\r", "\r\n> "},
          {kSubmit + "\x1a", "\r\n+CMGS: 1\r\n" + kOk}}},
        {"pdu_send_length_must_match",
         {"--echo", "0"},
         {{"AT+CMGS=13\r", "\r\n> "},
          {kSubmit + "\x1a", "\r\n+CMS ERROR: 304\r\n"},
          {"AT+CMGS=12\r", "\r\n> "},
          {kSubmit.substr(0, 39) + "\x1a", "\r\n+CMS ERROR: 304\r\n"},
          {"AT+CMGS=0\r", "\r\n+CMS ERROR: 304\r\n"},
          {"AT+CMGS=\"+123\"\r", "\r\n+CMS ERROR: 304\r\n"}}},
        {"pdu_send_to_a_device_without_service_centre_part",
         {"--echo", "0", "--no-smsc-in-pdu"},
         {{"AT+CMGS=12\r", "\r\n> "},
          {kSubmit + "\x1a", "\r\n+CMS ERROR: 304\r\n"},
          {"AT+CMGS=12\r", "\r\n> "},
          {kSubmitTpdu + "\x1a", "\r\n+CMGS: 0\r\n" + kOk}}},
        {"send_with_echo",
         {},
         {{"AT+CMGS=12\r", "AT+CMGS=12\r\r\n> "},
          {kSubmit + "\x1a", kSubmit + "\r\n+CMGS: 0\r\n" + kOk}}},
        {"send_cancelled_with_escape",
         {"--echo", "0"},
         {{"AT+CMGS=12\r", "\r\n> "}, {"0011\x1b", kOk}, {"AT\r", kOk}}},
        {"first_submissions_fail",
         {"--echo", "0", "--fail-submits", "2", "--fail-code", "38"},
         {{"AT+CMGS=12\r", "\r\n> "},
          {kSubmit + "\x1a", "\r\n+CMS ERROR: 38\r\n"},
          {"AT+CMGS=12\r", "\r\n> "},
          {kSubmit + "\x1a", "\r\n+CMS ERROR: 38\r\n"},
          {"AT+CMGS=12\r", "\r\n> "},
          {kSubmit + "\x1a", "\r\n+CMGS: 0\r\n" + kOk}}},
        {"no_prompt",
         {"--echo", "0", "--no-prompt"},
         {{"AT+CMGS=12\r", ""}, {"\x1b", ""}, {"AT\r", kOk}}},
        {"text_send",
         {"--echo", "0"},
         {{"AT+CMGF=1\r", kOk},
          {"AT+CMGS=\"+123\"\r", "\r\n> "},
          {"Hi\x1a", "\r\n+CMGS: 0\r\n" + kOk},
          {"AT+CMGS=\"12a\"\r", "\r\n+CMS ERROR: 305\r\n"}}},
        {"text_send_with_line_break_prompts_again",
         {},
         {{"AT+CMGF=1\r", "AT+CMGF=1\r" + kOk},
          {"AT+CMGS=\"+123\",145\r", "AT+CMGS=\"+123\",145\r\r\n> "},
          {"Hi\r", "Hi\r\n> "},
          {"there\x1a", "there\r\n+CMGS: 0\r\n" + kOk}}},
        {"device_without_text_mode",
         {"--echo", "0", "--no-text-mode"},
         {{"AT+CMGF=?\r", "\r\n+CMGF: (0)\r\n" + kOk},
          {"AT+CMGF=1\r", "\r\nERROR\r\n"},
          {"AT+CMGF=0\r", kOk},
          {"AT+CMGF?\r", "\r\n+CMGF: 0\r\n" + kOk}}},
        {"service_centre",
         {"--echo", "0", "--smsc", "+491710760000"},
         {{"AT+CSCA?\r", "\r\n+CSCA: \"+491710760000\",145\r\n" + kOk},
          {"AT+CSCA=\"0172\"\r", kOk},
          {"AT+CSCA?\r", "\r\n+CSCA: \"0172\",129\r\n" + kOk},
          {"AT+CSCA=\"+49x\"\r", "\r\n+CMS ERROR: 302\r\n"}}},
        {"new_message_indications_setting",
         {"--echo", "0"},
         {{"AT+CNMI=2,1,0,0,0\r", kOk},
          {"AT+CNMI?\r", "\r\n+CNMI: 2,1,0,0,0\r\n" + kOk},
          {"AT+CNMI=1,2\r", kOk},
          {"AT+CNMI?\r", "\r\n+CNMI: 1,2,0,0,0\r\n" + kOk},
          {"AT+CNMI=9\r", "\r\n+CMS ERROR: 303\r\n"}}},
    };
    // The static table outlives the call, so handing out a reference to it is valid.
    return dialogues;
}

class SimSms : public ::testing::TestWithParam<Dialogue> {};

// Runs the table at the whole-command pace, the counterpart of the byte-wise run below.
TEST_P(SimSms, AnswersWhole) {
    Replay(GetParam(), Pace::Whole);
}
// The same expectations have to hold when the input arrives in single bytes, so command ends,
// prompts and the end of a message body may not depend on how the input is cut up. A dialogue
// added to the table has to pass at both paces.
TEST_P(SimSms, AnswersByteByByte) {
    Replay(GetParam(), Pace::ByteByByte);
}

INSTANTIATE_TEST_SUITE_P(Sim, SimSms, ::testing::ValuesIn(SmsDialogues()), DialogueName());

TEST(SimSmsRecord, KeepsEachSubmissionRawWithItsOutcome) {
    // One failure is set up without a code, so the first send fails with the default, 500.
    SimProcess sim({"--echo", "0", "--fail-submits", "1"});
    // The four sends end in turn as a set-up failure, a success, a length mismatch (11 announced,
    // 12 sent) and a text success. The references 0 and 1 show that neither failure in between or
    // before took a number.
    Replay(sim,
           {{"AT+CMGS=12\r", "\r\n> "},
            {kSubmit + "\x1a", "\r\n+CMS ERROR: 500\r\n"},
            {"AT+CMGS=12\r", "\r\n> "},
            {kSubmit + "\x1a", "\r\n+CMGS: 0\r\n" + kOk},
            {"AT+CMGS=11\r", "\r\n> "},
            {kSubmit + "\x1a", "\r\n+CMS ERROR: 304\r\n"},
            {"AT+CMGF=1;+CSCS=\"HEX\"\r", kOk},
            {"AT+CMGS=\"+123\"\r", "\r\n> "},
            {"4869\x1a", "\r\n+CMGS: 1\r\n" + kOk}},
           Pace::Whole);
    // The records are read only after the replay, when the answer to the last send has confirmed
    // that it was handled.
    auto submits = sim.Submits();
    // This has to be an ASSERT, because the checks below index up to 3.
    ASSERT_EQ(submits.size(), 4u);
    EXPECT_EQ(submits[0], (nlohmann::json{{"mode", "pdu"},
                                          {"pdu", kSubmit},
                                          {"length", 12},
                                          {"accepted", false},
                                          {"error", 500}}));
    EXPECT_EQ(submits[1], (nlohmann::json{{"mode", "pdu"},
                                          {"pdu", kSubmit},
                                          {"length", 12},
                                          {"accepted", true},
                                          {"reference", 0}}));
    // A submission the device refuses for its length is recorded too, not just those that fail by
    // option.
    EXPECT_EQ(submits[2]["error"], 304);
    // The record keeps the text as typed next to its decoded form: the octets 48 and 69 are "Hi".
    // The character set is stored with it, because "4869" could not be understood without it.
    EXPECT_EQ(submits[3], (nlohmann::json{{"mode", "text"},
                                          {"da", "+123"},
                                          {"text", "4869"},
                                          {"charset", "HEX"},
                                          {"dcs", 0},
                                          {"decoded", "Hi"},
                                          {"accepted", true},
                                          {"reference", 1}}));
    // The command record holds command lines without their carriage return. The message bodies
    // typed after a prompt do not appear, so nine writes leave five entries.
    EXPECT_EQ(sim.Commands(),
              (std::vector<std::string>{"AT+CMGS=12", "AT+CMGS=12", "AT+CMGS=11",
                                        "AT+CMGF=1;+CSCS=\"HEX\"", "AT+CMGS=\"+123\""}));
}

TEST(SimSmsRecord, CancelledSendIsNoSubmission) {
    SimProcess sim({"--echo", "0"});
    // The body is complete and its length matches, so only the escape in place of Ctrl-Z keeps it
    // from being recorded.
    Replay(sim, {{"AT+CMGS=12\r", "\r\n> "}, {kSubmit + "\x1b", kOk}}, Pace::Whole);
    EXPECT_TRUE(sim.Submits().empty());
}

// Text-mode texts go out in the character set the host chose; what a set cannot show
// becomes "?" (the euro sign is in the GSM extension table, not in IRA or 8859-1).
TEST(SimSmsCharsets, TextModeListingInEachCharacterSet) {
    // Pairs a character set with the exact bytes the same stored text must produce in it.
    struct Row {
        std::string charset;
        std::string shown;
    };
    // The GSM row needs the explicit length 9, since the at sign is code 0 in that alphabet and
    // would otherwise end the string early. The euro sign takes two codes there, 1B 65. The HEX
    // row spells out those same nine bytes as digits, while UCS2 gives four digits per character,
    // so its euro is 20AC.
    const std::vector<Row> rows = {
        {"GSM", std::string("caf\x05 \x00 \x1b\x65", 9)},
        {"IRA", "caf? @ ?"},
        {"8859-1", "caf\xE9 @ ?"},
        {"UCS2", "00630061006600E900200040002020AC"},
        {"HEX", "636166052000201B65"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.charset);
        // Each row gets a fresh simulator, because listing marks the message as read and a second
        // listing would no longer show REC UNREAD.
        SimProcess sim({"--echo", "0"}, {{{"from", "+1"}, {"text", "caf\u00e9 @ \u20ac"}}});
        // The character set is chosen before the listing, as it is applied when the text is shown.
        // The header ends after the comma behind the number because the message has no timestamp.
        Replay(sim,
               {{"AT+CMGF=1;+CSCS=\"" + row.charset + "\"\r", kOk},
                {"AT+CMGL=\"ALL\"\r",
                 "\r\n+CMGL: 1,\"REC UNREAD\",\"+1\",\r\n" + row.shown + "\r\n" + kOk}},
               Pace::Whole);
    }
}

// With the UCS2 data coding of AT+CSMP a text is UTF-16 digits whatever the character set;
// a message to the device's own number comes back into its store.
TEST(SimSmsCharsets, Ucs2DataCodingTakesDigitsAndTheOwnNumberGetsTheMessage) {
    SimProcess sim({"--echo", "0", "--own-number", "+491701234567"});
    // The 24 digits are six characters of four digits each, starting with 041F. Once the data
    // coding is back to 0, the input 041F is just four ordinary characters. The final AT+CPMS?
    // shows one stored message: the one sent to the own number came back, the one to +4930 did
    // not.
    Replay(sim,
           {{"AT+CMGF=1;+CSMP=17,167,0,8\r", kOk},
            {"AT+CMGS=\"+491701234567\"\r", "\r\n> "},
            {"041F04400438043204350442\x1a", "\r\n+CMGS: 0\r\n" + kOk},
            {"AT+CSMP=17,167,0,0\r", kOk},
            {"AT+CMGS=\"+4930\"\r", "\r\n> "},
            {"041F\x1a", "\r\n+CMGS: 1\r\n" + kOk},
            {"AT+CPMS?\r", "\r\n+CPMS: \"SM\",1,30,\"SM\",1,30,\"SM\",1,30\r\n" + kOk}},
           Pace::Whole);
    auto submits = sim.Submits();
    // Stops here on a wrong count, since both entries are indexed below.
    ASSERT_EQ(submits.size(), 2u);
    EXPECT_EQ(submits[0]["dcs"], 8);
    // Decoding has to give the Cyrillic text, not the digits, although the character set was never
    // changed to UCS2.
    EXPECT_EQ(submits[0]["decoded"], "\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(submits[1]["dcs"], 0);
    EXPECT_EQ(submits[1]["decoded"], "041F") << "GSM codes of the digits";
}

}  // namespace
}  // namespace revovu::test
