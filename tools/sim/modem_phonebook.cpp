// Phonebook stores (07.07 8.11 to 8.14).
#include <algorithm>

#include "modem.h"

namespace revovu::sim {
namespace {

// An empty number passes, because all_of is true for an empty range. A + is accepted at any place,
// unlike in the SMS address check, which takes it only in front.
bool IsPhonebookNumber(const std::string& number) {
    return std::all_of(number.begin(), number.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == 'p' || c == 'w';
    });
}

}  // namespace

// Chooses the store that the read and write commands work on through CurrentPhonebook. The names
// offered are the keys of phonebooks_, in the order of that container.
Result Modem::OnPhonebookStorage(const AtCommand& c, Response& r) {
    switch (c.form) {
        case CommandForm::Test: {
            std::string names;
            for (const auto& [name, book] : phonebooks_) {
                names += (names.empty() ? "\"" : ",\"") + name + "\"";
            }
            r.Info("+CPBS", "(" + names + ")");
            return Result::Ok();
        }
        case CommandForm::Query:
            r.Info("+CPBS", "\"" + phonebookName_ + "\"," +
                                std::to_string(CurrentPhonebook().used()) + "," +
                                std::to_string(CurrentPhonebook().capacity()));
            return Result::Ok();
        case CommandForm::Set: {
            auto args = SplitArguments(c.args);
            // The size is checked before front() is used, and the name must be a key of
            // phonebooks_ before it is stored. This keeps phonebookName_ the name of an existing
            // store.
            if (!args || args->size() != 1 || !phonebooks_.contains(args->front().text)) {
                return Result::Cme(cme::kNotSupported);
            }
            phonebookName_ = args->front().text;
            return Result::Ok();
        }
        case CommandForm::Action:
            return Result::Error();
    }
    return Result::Error();
}

Result Modem::OnPhonebookRead(const AtCommand& c, Response& r) {
    Phonebook& book = CurrentPhonebook();
    if (c.form == CommandForm::Test) {
        r.Info("+CPBR", "(" + std::to_string(book.firstIndex()) + "-" +
                            std::to_string(book.lastIndex()) + ")," +
                            std::to_string(Phonebook::kNumberLength) + "," +
                            std::to_string(Phonebook::kTextLength));
        return Result::Ok();
    }
    // The -1 defaults mark values that were not sent. "=5" gives {5, -1}, which the lines below
    // read as the single place 5, and "=5,9" gives both ends.
    auto range = c.form == CommandForm::Set ? NumberList(c.args, {-1, -1}) : std::nullopt;
    // Query and action forms arrive here with an empty optional and share this error with a
    // malformed list or a missing first index.
    if (!range || (*range)[0] < 0) {
        return Result::Error();
    }
    int first = (*range)[0];
    int last = (*range)[1] < 0 ? first : (*range)[1];
    // Both ends must lie inside the store and in rising order before the loop starts, so a range
    // that runs past the end gives an error and no partial list.
    if (!book.InRange(first) || !book.InRange(last) || last < first) {
        return Result::Cme(cme::kInvalidIndex);
    }
    // 07.07 8.12: empty places in the range are left out; an empty range answers OK alone.
    for (int index = first; index <= last; ++index) {
        if (const PhonebookEntry* entry = book.Find(index)) {
            // The text is converted to the character set chosen now, not the one in use when the
            // entry was written.
            r.Info("+CPBR", std::to_string(index) + ",\"" + entry->number + "\"," +
                                std::to_string(entry->type) + ",\"" +
                                ToDeviceText(entry->text, charset_) + "\"");
        }
    }
    return Result::Ok();
}

// One field erases a place; two to four write it, in the order index, number, type, text. The
// entry is built in a local and handed to the store after the last check, so a refused command
// leaves the old entry in place.
Result Modem::OnPhonebookWrite(const AtCommand& c, Response& r) {
    Phonebook& book = CurrentPhonebook();
    if (c.form == CommandForm::Test) {
        r.Info("+CPBW", "(" + std::to_string(book.firstIndex()) + "-" +
                            std::to_string(book.lastIndex()) + ")," +
                            std::to_string(Phonebook::kNumberLength) + ",(129,145)," +
                            std::to_string(Phonebook::kTextLength));
        return Result::Ok();
    }
    auto args = c.form == CommandForm::Set ? SplitArguments(c.args) : std::nullopt;
    if (!args || args->size() > 4) {
        return Result::Error();
    }
    const Argument& indexField = (*args)[0];
    // An empty index field means the first free place, any other text must be a number. Both can
    // leave the optional empty, for a full store or a bad number, so the error below looks at the
    // field again to tell them apart.
    std::optional<int> index = indexField.text.empty() ? book.FirstFree() : ToNumber(indexField);
    if (args->size() == 1) {
        // Only an index: erase that place.
        if (!index || !book.InRange(*index)) {
            return Result::Cme(cme::kInvalidIndex);
        }
        book.Erase(*index);
        return Result::Ok();
    }
    if (!index) {
        return indexField.text.empty() ? Result::Cme(cme::kMemoryFull)
                                       : Result::Cme(cme::kInvalidIndex);
    }
    if (!book.InRange(*index)) {
        return Result::Cme(cme::kInvalidIndex);
    }
    PhonebookEntry entry;
    entry.number = (*args)[1].text;
    if (entry.number.size() > Phonebook::kNumberLength) {
        return Result::Cme(cme::kDialStringTooLong);
    }
    if (!IsPhonebookNumber(entry.number)) {
        return Result::Cme(cme::kInvalidDialChars);
    }
    // The type follows from the number unless the command gives one. An empty third field, as when
    // only a text is to follow, keeps this value.
    entry.type = entry.number.starts_with('+') ? 145 : 129;
    if (args->size() >= 3 && !(*args)[2].text.empty()) {
        auto type = ToNumber((*args)[2]);
        // A type-of-address octet has its top bit set, hence at least 128, and must fit one octet.
        if (!type || *type < 128 || *type > 255) {
            return Result::Error();
        }
        entry.type = *type;
    }
    // With fewer than four fields the text keeps its default from the new entry; the text stored
    // before is not carried over.
    if (args->size() == 4) {
        auto text = FromDeviceText((*args)[3].text, charset_);
        if (!text) {
            return Result::Cme(cme::kInvalidTextChars);
        }
        // The limit is applied after decoding and counts characters, not the bytes sent. In UCS2
        // ten basic characters arrive as 40 hex digits and count as 10.
        if (CharacterCount(*text) > Phonebook::kTextLength) {
            return Result::Cme(cme::kTextTooLong);
        }
        entry.text = *text;
    }
    // Replaces whatever the place held; no check for an occupied place is made.
    book.Write(*index, std::move(entry));
    return Result::Ok();
}

}  // namespace revovu::sim
