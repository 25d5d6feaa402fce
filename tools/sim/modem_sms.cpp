// SMS settings and sending (07.05 3.2, 3.3, 3.5.1, 3.4.1).
#include "modem.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "pdu_hex.h"

namespace revovu::sim {
namespace {

// 23.040 9.1.2.5: an address holds at most 20 digits; "+" only in front.
bool IsDialNumber(const std::string& number) {
    // One leading + is taken off before counting, so + and 20 digits pass. A second + fails the
    // character check, and a lone + leaves nothing and fails as empty.
    std::string digits = number.starts_with('+') ? number.substr(1) : number;
    return !digits.empty() && digits.size() <= 20 &&
           std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '*' || c == '#'; });
}

// 23.040 9.2.2.2: an SMS-SUBMIT TPDU is at most 164 octets.
constexpr int kMaxTpduOctets = 164;

// 23.038 4: the UCS2 alphabet in the general data coding groups and the message waiting group.
bool IsUcs2Coding(int dcs) {
    // The first part needs bit 7 clear and bits 3 and 2 equal to 10, so 0x08 and 0x18 match while
    // 0x00 and 0x04 do not. The second part takes 0xE0 to 0xEF.
    return ((dcs & 0x80) == 0 && (dcs & 0x0C) == 0x08) || (dcs & 0xF0) == 0xE0;
}

// The text as the network carries it: a 7-bit coding holds only the GSM alphabet, and the
// device puts "?" for what it lacks.
std::string AsCarried(const std::string& text, int dcs) {
    // For a 7-bit coding the text goes to the GSM alphabet and back, which is where characters are
    // lost. If the way back fails, the text is kept unchanged.
    return IsUcs2Coding(dcs)
               ? text
               : FromDeviceText(ToDeviceText(text, Charset::Gsm), Charset::Gsm).value_or(text);
}

// Whether a value is among "0,2" or "0-2" (the form of AT+CNMI=?).
bool InList(int value, const std::string& list) {
    size_t start = 0;
    // For "0,2" the items start at 0 and 2, and the next start, 4, lies past the size of 3 and
    // ends the loop. The min turns the npos of the last search into the end of the list.
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        const size_t dash = item.find('-');
        // Empty items and items that begin with a dash are skipped. Those left must hold numbers,
        // on both sides of a dash if there is one, because std::stoi throws on other text.
        if (!item.empty() && dash != 0) {
            const int low = std::stoi(item.substr(0, dash));
            const int high = dash == std::string::npos ? low : std::stoi(item.substr(dash + 1));
            if (value >= low && value <= high) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// Now as a text-mode time stamp (07.05 3.3.1 <scts>), the zone in quarter hours.
std::string NowTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    // tm_gmtoff is in seconds east of UTC and a quarter hour has 900. 3600 gives 4, printed +04;
    // -18000 gives -20, printed -20. The sign is printed separately, so the number goes in without
    // it.
    const long quarters = local.tm_gmtoff / 900;
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d,%02d:%02d:%02d%c%02ld", local.tm_year % 100,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  quarters < 0 ? '-' : '+', quarters < 0 ? -quarters : quarters);
    return stamp;
}

}  // namespace

// With noTextMode the upper limit is 0, so +CMGF=1 is refused and text mode cannot be chosen here.
// The choice in messageFormat_ steers how a message is sent and how status reports are shown.
Result Modem::OnMessageFormat(const AtCommand& c, Response& r) {
    return options_.noTextMode ? NumberSetting(c, r, "+CMGF", messageFormat_, 0, "(0)")
                               : NumberSetting(c, r, "+CMGF", messageFormat_, 1, "(0,1)");
}

Result Modem::OnServiceCentre(const AtCommand& c, Response& r) {
    switch (c.form) {
        case CommandForm::Test:
            return Result::Ok();
        case CommandForm::Query:
            r.Info("+CSCA", "\"" + serviceCentre_ + "\"," + std::to_string(serviceCentreType_));
            return Result::Ok();
        case CommandForm::Set: {
            auto args = SplitArguments(c.args);
            if (!args || args->empty() || args->size() > 2 || !IsDialNumber(args->front().text)) {
                return Result::Cms(cms::kOperationNotAllowed);
            }
            // The type follows from the leading + unless a second field is sent. That field
            // replaces it even if it is no number, and the empty optional is then refused below.
            std::optional<int> type = args->front().text.starts_with('+') ? 145 : 129;
            if (args->size() == 2) {
                type = ToNumber((*args)[1]);
            }
            if (!type || *type < 128 || *type > 255) {
                return Result::Cms(cms::kOperationNotAllowed);
            }
            // Number and type change together after the last check, so a refused command keeps the
            // old pair. DeliverStatusReport puts this number into the report PDUs it builds.
            serviceCentre_ = args->front().text;
            serviceCentreType_ = *type;
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

// The first half of sending: checks the parameters and keeps them in submit_, then asks for the
// message body with a prompt. SubmitResult judges the message once the body is there.
Result Modem::OnSend(const AtCommand& c, Response&) {
    if (c.form == CommandForm::Test) {
        return Result::Ok();
    }
    if (c.form != CommandForm::Set) {
        return Result::Error();
    }
    // Starts from an empty record, so no field of an earlier message carries over. This happens
    // before the checks, so a refused command clears it too.
    submit_ = PendingSubmit{};
    // The mode is fixed here for the whole message; SubmitResult goes by this flag and not by
    // messageFormat_.
    submit_.pduMode = messageFormat_ == 0;
    if (submit_.pduMode) {
        auto length = SingleNumber(c.args);
        if (!length || *length < 1 || *length > kMaxTpduOctets) {
            return Result::Cms(cms::kInvalidPduParameter);
        }
        submit_.length = *length;
        return Result::Prompt();
    }
    auto args = SplitArguments(c.args);
    // The order matters: the list must exist and be non-empty before front() is read. A second
    // field, the address type, must be a number but is not kept.
    if (!args || args->empty() || args->size() > 2 || !IsDialNumber(args->front().text) ||
        (args->size() == 2 && !ToNumber((*args)[1]))) {
        return Result::Cms(cms::kInvalidTextModeParameter);
    }
    submit_.destination = args->front().text;
    return Result::Prompt();
}

// Decides the fate of a message and writes it into the record: first the checks on its content,
// then the configured failures, then acceptance with a reference, a possible status report and a
// possible loop back. Each return sets "accepted" beforehand, and each refusal adds the error code
// it answers with.
Result Modem::SubmitResult(const PendingSubmit& submit, nlohmann::json& record) {
    record["mode"] = submit.pduMode ? "pdu" : "text";
    if (submit.pduMode) {
        record["pdu"] = BytesAsText(submit.body);
        record["length"] = submit.length;
        // The length parameter counts the TPDU alone (07.05 3.5.1); a PDU that disagrees
        // with it is refused, as a device refuses it.
        auto octets = TpduOctets(submit.body, !options_.noSmscInPdu);
        // An empty optional, for a body whose octets cannot be counted, is refused like a wrong
        // count. A body of one octet 00 for the service centre and 20 octets of TPDU needs length
        // 20, not 21; with noSmscInPdu the body is the TPDU alone.
        if (!octets || *octets != submit.length) {
            record["accepted"] = false;
            record["error"] = cms::kInvalidPduParameter;
            return Result::Cms(cms::kInvalidPduParameter);
        }
    } else {
        record["da"] = submit.destination;
        record["text"] = BytesAsText(submit.body);
        record["charset"] = CharsetName(charset_);
        // The fourth value of +CSMP is the data coding scheme.
        record["dcs"] = textParameters_[3];
        // 07.05 3.1 <data>: with a UCS2 data coding the text is hexadecimal UCS2 whatever
        // the character set.
        const Charset bodyCharset = IsUcs2Coding(textParameters_[3]) ? Charset::Ucs2 : charset_;
        auto decoded = FromDeviceText(submit.body, bodyCharset);
        // Only the two hexadecimal sets make undecodable text an error. In the other sets the
        // message goes on without a "decoded" entry, and for that reason is not looped back
        // either.
        if (!decoded && (bodyCharset == Charset::Hex || bodyCharset == Charset::Ucs2)) {
            record["accepted"] = false;
            record["error"] = cms::kInvalidTextModeParameter;
            return Result::Cms(cms::kInvalidTextModeParameter);
        }
        if (decoded) {
            record["decoded"] = *decoded;
        }
    }
    // Counts messages that passed the checks above, so malformed ones do not use up a planned
    // failure. With failSubmits at 2 the first two are refused and the third is accepted. A
    // refusal here takes no reference number.
    if (++submissions_ <= options_.failSubmits) {
        record["accepted"] = false;
        record["error"] = options_.failCode;
        return Result::Cms(options_.failCode);
    }
    record["accepted"] = true;
    record["reference"] = nextReference_;
    if (auto recipient = ReportRecipient(submit)) {
        record["status_report"] = true;
        // The report carries the same reference as the record, so it is built before the number
        // moves on. The discharge time stays empty until DeliverDueReports fills it in.
        StatusReport report{nextReference_, *recipient, NowTimestamp(), {}, options_.reportStatus};
        // New reports go to the end. With the same delay for each the list stays in order of due
        // time, which the two methods that look only at its front rely on.
        pendingReports_.push_back(
            {Clock::now() + std::chrono::milliseconds(options_.reportDelayMs), std::move(report)});
    }
    // After 255 the next reference is 0.
    nextReference_ = (nextReference_ + 1) % 256;  // 23.040 9.2.3.6: one octet
    // The numbers are compared as text, so a destination without the + does not match an own
    // number that has it. PDU messages are not looped back.
    if (!submit.pduMode && record.contains("decoded") && submit.destination == options_.ownNumber) {
        LoopBack(AsCarried(record["decoded"].get<std::string>(), textParameters_[3]));
    }
    return Result::Ok();
}

// PDU mode: the SUBMIT's first octet says (23.040 9.2.3.5); text mode: the first octet that
// AT+CSMP set (07.05 3.3.2).
std::optional<std::string> Modem::ReportRecipient(const PendingSubmit& submit) const {
    // Returns the number a status report is to name, or nothing if the message did not ask for
    // one. In text mode the request bit of the first +CSMP value decides for each message sent
    // while it is set.
    if (!submit.pduMode) {
        if ((textParameters_[0] & kStatusReportRequest) == 0) {
            return std::nullopt;
        }
        return submit.destination;
    }
    // A PDU normally begins with the service centre address, which must come off before the first
    // octet of the SUBMIT can be read. If it cannot be taken off, no report is made.
    auto tpdu = options_.noSmscInPdu ? std::optional<std::string>(submit.body)
                                     : WithoutServiceCentre(submit.body);
    return tpdu ? ReportedRecipient(*tpdu) : std::nullopt;
}

// Delivers reports whose time has come, oldest first, and stops at the first one still in the
// future. The time is passed in, so one call works against a single moment.
void Modem::DeliverDueReports(Clock::time_point now) {
    while (!pendingReports_.empty() && pendingReports_.front().due <= now) {
        // The report is moved out and its place erased before delivery, so the list no longer
        // holds it when it is sent.
        StatusReport report = std::move(pendingReports_.front().report);
        pendingReports_.erase(pendingReports_.begin());
        report.discharged = NowTimestamp();
        DeliverStatusReport(report);
    }
}

// The time at which DeliverDueReports next has work, or nothing when no report waits.
std::optional<Clock::time_point> Modem::NextReportDue() const {
    if (pendingReports_.empty()) {
        return std::nullopt;
    }
    return pendingReports_.front().due;
}

// Sends a report to the terminal or stores it, as the <ds> value of +CNMI says. Returns the index
// in the store, or nothing if the report was pushed or the store did not take it. Works on a copy
// because missing times are filled in.
std::optional<int> Modem::DeliverStatusReport(const StatusReport& given) {
    StatusReport report = given;
    // The submit time must be filled first, since the discharge time falls back on it.
    if (report.submitted.empty()) {
        report.submitted = NowTimestamp();
    }
    if (report.discharged.empty()) {
        report.discharged = report.submitted;
    }
    StoredSms sms;
    sms.pdu = StatusReportPdu(report, serviceCentre_);
    sms.report = report;
    const int ds = newMessageIndication_[3];
    if (ds == 1) {
        Response push(format_);
        if (messageFormat_ == 0) {
            auto shown =
                options_.noSmscInPdu ? WithoutServiceCentre(sms.pdu) : std::optional(sms.pdu);
            // The stored PDU includes the service centre address, so it is counted with true
            // whatever the options say. The length given is that of the TPDU alone, even when the
            // line below it shows the address as well.
            push.Info("+CDS", std::to_string(TpduOctets(sms.pdu, true).value_or(0)));
            push.Line(shown.value_or(""));
        } else {
            push.Info("+CDS", StatusReportFields(report));
        }
        SendPushed(push.InfoText());
        return std::nullopt;
    }
    // The report is stored for 0 as well as 2, but only 2 announces it, with the store and index
    // it went to. receiveStore_ must be a key of stores_, as at() throws otherwise.
    auto stored = stores_.at(receiveStore_).Add(std::move(sms));
    if (stored && ds == 2) {
        Response push(format_);
        push.Info("+CDSI", "\"" + receiveStore_ + "\"," + std::to_string(*stored));
        SendPushed(push.InfoText());
    }
    return stored;
}

// A message to the device's own number comes back from the network as a new message, routed
// by the <mt> of AT+CNMI (07.05 3.4.1): pushed with "+CMT:" for 2 and 3, else stored, and
// announced with "+CMTI:" for 1.
void Modem::LoopBack(const std::string& text) {
    StoredSms sms;
    sms.from = options_.ownNumber;
    sms.timestamp = NowTimestamp();
    sms.text = text;
    sms.hasText = true;
    // The second +CNMI value. With 0 the message is stored without a word to the terminal.
    const int mt = newMessageIndication_[1];
    if (mt == 2 || mt == 3) {
        DeliverIndication(sms);
    } else {
        DeliverToStore(std::move(sms), std::nullopt, mt == 1);
    }
}

Result Modem::OnNewMessageIndication(const AtCommand& c, Response& r) {
    // <mode>,<mt>,<bm>,<ds>,<bfr>; <ds> as configured.
    static const std::vector<int> kLimits = {3, 3, 3, 2, 1};
    switch (c.form) {
        case CommandForm::Test:
            r.Info("+CNMI", "(0-3),(0-3),(0-3),(" + options_.cnmiDs + "),(0,1)");
            return Result::Ok();
        case CommandForm::Query: {
            std::string values;
            for (int v : newMessageIndication_) {
                values += (values.empty() ? "" : ",") + std::to_string(v);
            }
            r.Info("+CNMI", values);
            return Result::Ok();
        }
        case CommandForm::Set: {
            // Values not sent keep their current setting: "2,1" after 0,0,0,0,0 gives 2,1,0,0,0.
            // The result is checked as a whole below, kept values included.
            auto values = NumberList(c.args, newMessageIndication_);
            for (size_t i = 0; values && i < values->size(); ++i) {
                // The fourth value must also be in the configured list: with cnmiDs "0,2" a 1 is
                // within its limit and still refused. The reset ends the loop, because its
                // condition tests the optional first.
                if ((*values)[i] < 0 || (*values)[i] > kLimits[i] ||
                    (i == 3 && !InList((*values)[i], options_.cnmiDs))) {
                    values.reset();
                }
            }
            if (!values) {
                return Result::Cms(cms::kOperationNotSupported);
            }
            // Reached only if all values passed, so a refused command changes none of them.
            // LoopBack reads the second value and DeliverStatusReport the fourth.
            newMessageIndication_ = *values;
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

Result Modem::OnTextParameters(const AtCommand& c, Response& r) {
    switch (c.form) {
        case CommandForm::Test:
            return Result::Ok();
        case CommandForm::Query: {
            std::string values;
            // The four values are first octet, validity period, protocol identifier and data
            // coding. The first decides on status reports and the last on how a text body is read.
            for (int v : textParameters_) {
                values += (values.empty() ? "" : ",") + std::to_string(v);
            }
            r.Info("+CSMP", values);
            return Result::Ok();
        }
        case CommandForm::Set: {
            auto values = NumberList(c.args, textParameters_);
            // Each value must fit one octet. Values left out come from the current setting, and
            // one bad value refuses the whole command.
            if (!values || std::any_of(values->begin(), values->end(),
                                       [](int v) { return v < 0 || v > 255; })) {
                return Result::Cms(cms::kInvalidTextModeParameter);
            }
            textParameters_ = *values;
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

// NumberSetting does the work, so a bad value gives a plain ERROR here and not a CMS code like the
// other SMS settings with their own switch.
Result Modem::OnShowTextHeader(const AtCommand& c, Response& r) {
    return NumberSetting(c, r, "+CSDH", showTextHeader_, 1, "(0,1)");
}

// Service 0 is the one accepted, so nothing is stored and the query is constant. The query puts
// the service in front of the three support flags, while the set answers with the flags alone:
// 0,1,1,1 against 1,1,1.
Result Modem::OnMessageService(const AtCommand& c, Response& r) {
    switch (c.form) {
        case CommandForm::Test:
            r.Info("+CSMS", "(0)");
            return Result::Ok();
        case CommandForm::Query:
            r.Info("+CSMS", "0,1,1,1");
            return Result::Ok();
        case CommandForm::Set: {
            auto service = SingleNumber(c.args);
            if (!service || *service != 0) {
                return Result::Cms(cms::kOperationNotSupported);
            }
            r.Info("+CSMS", "1,1,1");
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

}  // namespace revovu::sim
