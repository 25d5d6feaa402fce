/*
 * Turns JSON objects into messages, status reports and phonebook entries, and refuses fields it
 * does not know. The parsers throw std::invalid_argument; a control request's caller gets that as
 * it is, while for files ForEachLine rethrows it with the path and line. The loaders store each
 * record as soon as it is parsed, so the records before a bad line are already in place when a
 * load stops.
 */
#include "sms_json.h"

#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

#include "pdu_hex.h"

namespace revovu::sim {
namespace {

// Missing fields fall back to defaults, so a misspelt key such as "txt" would otherwise go
// unnoticed. Called first in the parsers, this also guarantees the lookups after it a real object.
void RejectUnknownKeys(const nlohmann::json& object, const std::set<std::string>& known) {
    if (!object.is_object()) {
        throw std::invalid_argument("not a JSON object");
    }
    for (const auto& [key, value] : object.items()) {
        if (!known.contains(key)) {
            throw std::invalid_argument("unknown field \"" + key + "\"");
        }
    }
}

std::string TextField(const nlohmann::json& object, const char* key) {
    // Indexing a const object with a missing key is undefined in nlohmann::json, hence the test. A
    // missing field reads as empty; callers that must tell the two apart use contains()
    // themselves.
    if (!object.contains(key)) {
        return {};
    }
    if (!object[key].is_string()) {
        throw std::invalid_argument(std::string("\"") + key + "\" is not a string");
    }
    return object[key].get<std::string>();
}

// Quotes, CR and LF would break the record lines the device writes around these fields.
void RejectLineBreakers(const std::string& value, const char* key) {
    if (value.find_first_of("\"\r\n") != std::string::npos) {
        throw std::invalid_argument(std::string("\"") + key + "\" holds a quote or a line end");
    }
}

int StatField(const nlohmann::json& object) {
    if (!object.contains("stat")) {
        return kStatRecUnread;
    }
    const auto& stat = object["stat"];
    // A number and a name meet in one range check. Other types, such as 1.5 or true, leave the
    // value empty and are refused with the same message as 4.
    std::optional<int> value;
    if (stat.is_number_integer()) {
        value = stat.get<int>();
    } else if (stat.is_string()) {
        value = StatFromName(stat.get<std::string>());
    }
    if (!value || *value < kStatRecUnread || *value > kStatStoSent) {
        throw std::invalid_argument("\"stat\" is not 0-3 or a stat name");
    }
    return *value;
}

void ForEachLine(const std::string& path, const std::function<void(const nlohmann::json&)>& use) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The '\r' makes the blank lines of a CRLF file count as blank. Skipped lines still
        // advance the number, so it matches what an editor shows.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        // Covers the callback as well as the parsing, so a syntax error and a refused value are
        // both reported with their place, as in "inbox.json:3: ...".
        try {
            use(nlohmann::json::parse(line));
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
}

}  // namespace

StoredSms SmsFromJson(const nlohmann::json& object) {
    RejectUnknownKeys(object, {"pdu", "from", "timestamp", "text", "stat", "index"});
    StoredSms sms;
    sms.pdu = TextField(object, "pdu");
    if (!sms.pdu.empty() && !TpduOctets(sms.pdu, true)) {
        throw std::invalid_argument("\"pdu\" is not hexadecimal with its service-centre part");
    }
    sms.from = TextField(object, "from");
    sms.timestamp = TextField(object, "timestamp");
    sms.text = TextField(object, "text");
    // The message text is not put through this check, so it may hold quotes and line ends.
    RejectLineBreakers(sms.from, "from");
    RejectLineBreakers(sms.timestamp, "timestamp");
    // Presence counts, not content: {"text": ""} is a valid empty message, while {"pdu": ""} or a
    // lone "timestamp" is refused below.
    sms.hasText = object.contains("from") || object.contains("text");
    if (sms.pdu.empty() && !sms.hasText) {
        throw std::invalid_argument("neither \"pdu\" nor the text-mode fields");
    }
    sms.stat = StatField(object);
    return sms;
}

// Checks the type alone, so -5 passes. LoadPhonebook tests the range itself; the message paths
// hand the value on to the store.
std::optional<int> IndexFromJson(const nlohmann::json& object) {
    if (!object.contains("index")) {
        return std::nullopt;
    }
    if (!object["index"].is_number_integer()) {
        throw std::invalid_argument("\"index\" is not a whole number");
    }
    return object["index"].get<int>();
}

StatusReport StatusReportFromJson(const nlohmann::json& object) {
    RejectUnknownKeys(object, {"reference", "recipient", "status", "submitted", "discharged"});
    StatusReport report;
    const auto octet = [&](const char* key, int fallback) {
        if (!object.contains(key)) {
            return fallback;
        }
        if (!object[key].is_number_integer() || object[key].get<int>() < 0 ||
            object[key].get<int>() > 255) {
            throw std::invalid_argument(std::string("\"") + key + "\" is not 0-255");
        }
        return object[key].get<int>();
    };
    // Tested apart because the fallback in octet() would turn a missing reference into 0. A
    // missing "status" is allowed and means 0, delivered.
    if (!object.contains("reference")) {
        throw std::invalid_argument("no \"reference\"");
    }
    report.reference = octet("reference", 0);
    report.status = octet("status", 0);
    report.recipient = TextField(object, "recipient");
    // Removes one leading plus. "+" alone then has no digits and is refused, and a plus further in
    // fails the digit test.
    const std::string digits =
        report.recipient.starts_with('+') ? report.recipient.substr(1) : report.recipient;
    if (digits.empty() || digits.size() > 20 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument("\"recipient\" is not a number of up to 20 digits");
    }
    report.submitted = TextField(object, "submitted");
    report.discharged = TextField(object, "discharged");
    for (const auto* stamp : {&report.submitted, &report.discharged}) {
        // TimeStampField() picks its digits by position and needs these 20 characters. An empty
        // time is let through as not given.
        if (!stamp->empty() && stamp->size() != 20) {
            throw std::invalid_argument("a time is not \"yy/MM/dd,hh:mm:ss+zz\"");
        }
        RejectLineBreakers(*stamp, "submitted");
    }
    return report;
}

void LoadInbox(const std::string& path, MessageStore& store) {
    ForEachLine(path, [&](const nlohmann::json& object) {
        if (!store.Add(SmsFromJson(object), IndexFromJson(object))) {
            throw std::invalid_argument("no free place for this message in the store");
        }
    });
}

void LoadPhonebook(const std::string& path, Phonebook& phonebook) {
    ForEachLine(path, [&](const nlohmann::json& object) {
        RejectUnknownKeys(object, {"index", "number", "type", "text"});
        auto index = IndexFromJson(object);
        // A record without an index takes the first free place. A full phonebook leaves the index
        // empty, which the next test refuses together with an index out of range.
        if (!index) {
            index = phonebook.FirstFree();
        }
        if (!index || !phonebook.InRange(*index)) {
            throw std::invalid_argument("no such place in the phonebook");
        }
        PhonebookEntry entry;
        entry.number = TextField(object, "number");
        entry.text = TextField(object, "text");
        RejectLineBreakers(entry.number, "number");
        RejectLineBreakers(entry.text, "text");
        // 145 is 0x91, the international type, and 129 is 0x81, the unknown type: "+4917" gets 145
        // and "0171" gets 129 unless "type" is given. A "type" that is not a number makes value()
        // throw, which ForEachLine reports with the line.
        entry.type = object.value("type", entry.number.starts_with('+') ? 145 : 129);
        phonebook.Write(*index, std::move(entry));
    });
}

}  // namespace revovu::sim
