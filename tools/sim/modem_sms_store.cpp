// Listing, reading and deleting stored messages, choosing the stores (07.05 3.4, 3.2.2).
#include <algorithm>

#include "modem.h"
#include "pdu_hex.h"

namespace revovu::sim {
namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A message shows in the format whose fields it was given with; a status report in both.
bool HasFormOf(const StoredSms& sms, int messageFormat) {
    return messageFormat == 0 ? !sms.pdu.empty() : sms.hasText || sms.report.has_value();
}

}  // namespace

// Adds nothing to r until each check that can return false has passed, so a caller can still
// answer with an error alone. A negative index leaves the index field out and, in text mode,
// selects the longer header of a single read; OnList passes the real index, OnRead passes -1.
bool Modem::ShowMessage(const char* prefix, int index, const StoredSms& sms, Response& r) {
    std::string head = index >= 0 ? std::to_string(index) + "," : "";
    if (!HasFormOf(sms, messageFormat_)) {
        return false;
    }
    if (messageFormat_ == 0) {
        auto shown = options_.noSmscInPdu ? WithoutServiceCentre(sms.pdu)
                                          : std::optional<std::string>(sms.pdu);
        // The length counts the TPDU alone, whether or not the service-centre part is shown. A
        // stored "0011000A" has 4 octets, of which the leading 00 is a service-centre part of 1,
        // so the length is 3; with noSmscInPdu the line shown is "11000A".
        auto length = TpduOctets(sms.pdu, true);
        if (!shown || !length) {
            return false;
        }
        r.Info(prefix, head + std::to_string(sms.stat) + ",," + std::to_string(*length));
        r.Line(*shown);
        return true;
    }
    if (sms.report) {
        // 07.05 3.4.2: a status report's record has no text line.
        r.Info(prefix, head + Quoted(StatName(sms.stat)) + "," + StatusReportFields(*sms.report));
        return true;
    }
    std::string header = head + Quoted(StatName(sms.stat)) + "," + Quoted(sms.from) + ",";
    // The header so far ends in a comma after the number, which leaves an empty field before the
    // timestamp. When showTextHeader_ is set, the timestamp's comma is written even if there is no
    // timestamp, because the fields that follow are told apart by position.
    if (!sms.timestamp.empty() || showTextHeader_) {
        header += "," + (sms.timestamp.empty() ? "" : Quoted(sms.timestamp));
    }
    if (showTextHeader_) {
        // A leading plus marks an international number, type 145; anything else is sent as 129.
        std::string type = sms.from.starts_with('+') ? "145" : "129";
        std::string length = std::to_string(CharacterCount(sms.text));
        // A listing adds only the type and the length; a single read puts three fixed values and
        // the service centre with its type between them. For a five-character text from a number
        // with a plus, a listing ends in ",145,5".
        header += index >= 0 ? "," + type + "," + length
                             : "," + type + ",4,0,0," + Quoted(serviceCentre_) + "," +
                                   std::to_string(serviceCentreType_) + "," + length;
    }
    r.Info(prefix, header);
    r.Line(ToDeviceText(sms.text, charset_));
    return true;
}

Result Modem::OnList(const AtCommand& c, Response& r) {
    if (c.form == CommandForm::Test) {
        r.Info("+CMGL", messageFormat_ == 0 ? "(0-4)"
                                            : "(\"REC UNREAD\",\"REC READ\",\"STO UNSENT\","
                                              "\"STO SENT\",\"ALL\")");
        return Result::Ok();
    }
    std::optional<int> stat = kStatRecUnread;  // 07.05 3.4.2: no <stat> lists the unread
    if (c.form == CommandForm::Set) {
        auto args = SplitArguments(c.args);
        // The argument must be quoted in text mode and unquoted in PDU mode, so "ALL" in quotes is
        // refused when messageFormat_ is 0, and a bare 4 is refused when it is 1.
        bool valid = args && args->size() == 1 && args->front().quoted == (messageFormat_ == 1);
        // A wrong argument count, wrong quoting and a failed conversion all end as an empty stat,
        // so the one check below answers for all of them with the error of the current format.
        stat = !valid                ? std::nullopt
               : messageFormat_ == 0 ? ToNumber(args->front())
                                     : StatFromName(args->front().text);
        if (!stat || *stat < 0 || *stat > kStatAll) {
            return Result::Cms(messageFormat_ == 0 ? cms::kInvalidPduParameter
                                                   : cms::kInvalidTextModeParameter);
        }
    } else if (c.form != CommandForm::Action) {
        return Result::Error();
    }
    std::vector<int> listed;
    for (const auto& [index, sms] : ReadStore().messages()) {
        if ((*stat != kStatAll && sms.stat != *stat) || !HasFormOf(sms, messageFormat_)) {
            continue;
        }
        // The blank line goes between entries: it is written before each listed message except the
        // first, and messages skipped by the filter do not cause one.
        if (!listed.empty() && options_.cmglBlankLine && messageFormat_ == 1) {
            r.Line("");
        }
        ShowMessage("+CMGL", index, sms, r);
        listed.push_back(index);
    }
    // What the host has seen counts as read (07.05 3.4.2).
    for (int index : listed) {
        // Marking waits until the listing is done, so the filter and the shown state both use the
        // state from before the command. The indexes come from the same store and nothing is
        // erased in between, so Find is used without a null check.
        StoredSms* sms = ReadStore().Find(index);
        if (sms->stat == kStatRecUnread) {
            sms->stat = kStatRecRead;
        }
    }
    return Result::Ok();
}

Result Modem::OnRead(const AtCommand& c, Response& r) {
    if (c.form == CommandForm::Test) {
        return Result::Ok();
    }
    // Forms other than Set yield no index and so end in the plain error below, apart from Test,
    // which was answered above.
    auto index = c.form == CommandForm::Set ? SingleNumber(c.args) : std::nullopt;
    if (!index) {
        return Result::Error();
    }
    StoredSms* sms = ReadStore().Find(*index);
    if (sms == nullptr) {
        return Result::Cms(cms::kInvalidMemoryIndex);
    }
    // A message that lacks the fields of the current format ends here with an error and keeps its
    // unread state.
    if (!ShowMessage("+CMGR", -1, *sms, r)) {
        return Result::Cms(cms::kUnknown);
    }
    // This must follow ShowMessage, which reports the state: the first read shows the message as
    // unread, the next one as read.
    if (sms->stat == kStatRecUnread) {
        sms->stat = kStatRecRead;
    }
    return Result::Ok();
}

Result Modem::OnDelete(const AtCommand& c, Response& r) {
    if (c.form == CommandForm::Test) {
        // Collects the indexes in use, so messages at 1 and 4 give "(1,4),(0-4)" and an empty
        // store gives "(),(0-4)".
        std::string used;
        for (const auto& [index, sms] : ReadStore().messages()) {
            used += (used.empty() ? "" : ",") + std::to_string(index);
        }
        r.Info("+CMGD", "(" + used + "),(0-4)");
        return Result::Ok();
    }
    auto values = c.form == CommandForm::Set ? NumberList(c.args, {-1, 0}) : std::nullopt;
    if (!values || (*values)[1] < 0 || (*values)[1] > 4) {
        return Result::Error();
    }
    int index = (*values)[0];
    int flag = (*values)[1];
    // The index matters only for flag 0. With flags 1 to 4 it is never looked at, so an index out
    // of range is no error there.
    if (flag == 0) {
        if (!ReadStore().InRange(index)) {
            return Result::Cms(cms::kInvalidMemoryIndex);
        }
        ReadStore().Erase(index);
        return Result::Ok();
    }
    // 07.05 3.5.4: 1 read, 2 read and sent, 3 also unsent, 4 all.
    ReadStore().EraseIf([flag](const StoredSms& sms) {
        return flag == 4 || sms.stat == kStatRecRead || (flag >= 2 && sms.stat == kStatStoSent) ||
               (flag >= 3 && sms.stat == kStatStoUnsent);
    });
    return Result::Ok();
}

// Gives "used,capacity", such as "3,20". The name must be a key of stores_, since at() throws for
// an unknown one; OnPreferredStorage keeps to this by checking names before it stores them.
std::string Modem::StorageCounts(const std::string& name) {
    const MessageStore& store = stores_.at(name);
    return std::to_string(store.used()) + "," + std::to_string(store.capacity());
}

Result Modem::OnPreferredStorage(const AtCommand& c, Response& r) {
    std::string names;
    for (const auto& [name, store] : stores_) {
        names += (names.empty() ? "" : ",") + Quoted(name);
    }
    switch (c.form) {
        case CommandForm::Test:
            r.Info("+CPMS", "(" + names + "),(" + names + "),(" + names + ")");
            return Result::Ok();
        case CommandForm::Query:
            r.Info("+CPMS", Quoted(readStore_) + "," + StorageCounts(readStore_) + "," +
                                Quoted(writeStore_) + "," + StorageCounts(writeStore_) + "," +
                                Quoted(receiveStore_) + "," + StorageCounts(receiveStore_));
            return Result::Ok();
        case CommandForm::Set: {
            auto args = SplitArguments(c.args);
            // All names are checked before the first is assigned, so one unknown name leaves the
            // three choices as they were.
            if (!args || args->size() > 3 ||
                std::any_of(args->begin(), args->end(),
                            [this](const Argument& a) { return !stores_.contains(a.text); })) {
                return Result::Cms(cms::kOperationNotAllowed);
            }
            std::string* chosen[] = {&readStore_, &writeStore_, &receiveStore_};
            // Names are taken in the order read, write, receive. With fewer than three, the later
            // stores keep their setting: a single name changes only readStore_.
            for (size_t i = 0; i < args->size(); ++i) {
                *chosen[i] = (*args)[i].text;
            }
            // Built after the assignment, so the counts are those of the newly chosen stores;
            // unlike the Query answer, it carries no names.
            r.Info("+CPMS", StorageCounts(readStore_) + "," + StorageCounts(writeStore_) + "," +
                                StorageCounts(receiveStore_));
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

}  // namespace revovu::sim
