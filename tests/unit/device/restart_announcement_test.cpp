// The start-up lines a device prints by itself, told apart from answers and message texts that
// read the same.
#include "device/restart_announcement.h"

#include <gtest/gtest.h>

#include <vector>

namespace revovu {
namespace {

struct Arrival {
    std::string_view command;  // whose answer the bytes may be
    std::string_view bytes;
};

bool Announced(const std::vector<Arrival>& arrivals) {
    CRestartAnnouncements announcements;
    bool announced = false;
    for (const Arrival& arrival : arrivals) {
        announced = announcements.Take(arrival.command, arrival.bytes) || announced;
    }
    return announced;
}

TEST(RestartAnnouncements, StartUpLinesAreToldFromAnswersAndTexts) {
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        bool announced;
    };
    const Case cases[] = {
        {"rdy_unasked", {{"", "\r\nRDY\r\n"}}, true},
        {"cfun_unasked", {{"", "\r\n+CFUN: 1\r\n"}}, true},
        {"cpin_ready_unasked", {{"", "\r\n+CPIN: READY\r\n"}}, true},
        {"cpin_sim_pin_unasked", {{"", "\r\n+CPIN: SIM PIN\r\n"}}, true},
        {"cpin_quoted_no_blank", {{"", "\r\n+CPIN:\"SIM PIN\"\r\n"}}, true},
        {"sms_ready", {{"", "\r\nSMS Ready\r\n"}}, true},
        {"sysstart", {{"", "\r\n^SYSSTART\r\n"}}, true},
        {"split_across_reads", {{"", "\r\nR"}, {"", "D"}, {"", "Y\r\n"}}, true},
        {"inside_a_send", {{"AT+CMGS", "\r\nRDY\r\n"}}, true},
        {"cpin_answering_a_cpin_query", {{"AT+CPIN", "\r\n+CPIN: READY\r\n\r\nOK\r\n"}}, false},
        {"cpin_answering_in_lower_case", {{"at+cpin", "\r\n+CPIN: READY\r\n"}}, false},
        {"cfun_answering_a_cfun_query", {{"AT+CFUN", "\r\n+CFUN: 1\r\n\r\nOK\r\n"}}, false},
        {"cpin_during_another_command", {{"AT+CSQ", "\r\n+CPIN: READY\r\n"}}, true},
        {"text_of_a_listed_message", {{"AT+CMGL", "+CMGL: 1,\"REC READ\"\r\nRDY\r\n"}}, false},
        {"text_of_a_read_message", {{"AT+CMGR", "+CMGR: \"REC READ\"\r\nSMS Ready\r\n"}}, false},
        {"text_of_a_pushed_message", {{"", "\r\n+CMT: \"+4917\",,\"24/05/01\"\r\nRDY\r\n"}}, false},
        {"pushed_header_cut_short",
         {{"",
           "\r\n+CMT: \"+491701112223\",\"A name longer than the kept start\",\"24/05/01\"\r\n"
           "^SYSSTART\r\n"}},
         false},
        {"line_after_the_pushed_text", {{"", "\r\n+CMT: \"+4917\",,\"x\"\r\nHi\r\nRDY\r\n"}}, true},
        {"other_cfun_value", {{"", "\r\n+CFUN: 0\r\n"}}, false},
        {"announcement_inside_a_line", {{"", "\r\nSo RDY\r\n"}}, false},
        // Only the start of a line is kept: one that reads like an announcement there still
        // goes on.
        {"long_line_starting_like_one",
         {{"", "\r\n+CPIN: READY                        but more\r\n"}},
         false},
        {"unfinished_line", {{"", "\r\nRDY"}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Announced(c.arrivals), c.announced) << c.name;
    }
}

// A line is judged once it ends; what came before it does not announce anything again.
TEST(RestartAnnouncements, EachLineCountsOnce) {
    CRestartAnnouncements announcements;
    EXPECT_TRUE(announcements.Take("", "\r\nRDY\r\n"));
    EXPECT_FALSE(announcements.Take("", "\r\n"));
    EXPECT_FALSE(announcements.Take("AT", "\r\nOK\r\n"));
}

}  // namespace
}  // namespace revovu
