// Messages and phonebook entries as the inbox file, the phonebook file and the control socket
// give them: one JSON object each.
//   {"pdu": "07911..."}                                      a raw SMS-DELIVER with its SMSC part
//   {"from": "+4917...", "timestamp": "24/05/01,12:00:00+08", "text": "Hi"}   text-mode fields
//   optional "stat" (0-3 or "REC READ" ...), "index" (a place in the store)
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "message_store.h"
#include "phonebook.h"

namespace revovu::sim {

// Throws std::invalid_argument naming what is wrong.
StoredSms SmsFromJson(const nlohmann::json& object);
std::optional<int> IndexFromJson(const nlohmann::json& object);
// {"reference": 12, "recipient": "+4917...", "status": 0, "submitted": "24/05/01,12:30:00+08",
// "discharged": ...}: a status report pushed by hand; the times default to now.
StatusReport StatusReportFromJson(const nlohmann::json& object);

// Load JSON-lines files; throw std::runtime_error naming the file and line of a bad record.
void LoadInbox(const std::string& path, MessageStore& store);
void LoadPhonebook(const std::string& path, Phonebook& phonebook);

}  // namespace revovu::sim
