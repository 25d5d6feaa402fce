/*
 * Builds, searches and edits "|"-terminated name strings. Split, join and remove work item by
 * item, while the lookup and the append work on the text itself.
 */
#include "platform/name_list.h"

namespace revovu {

std::vector<std::string> SplitNameList(std::string_view list) {
    std::vector<std::string> names;
    for (size_t end = list.find('|'); end != std::string_view::npos; end = list.find('|')) {
        names.emplace_back(list.substr(0, end));
        list.remove_prefix(end + 1);
    }
    return names;
}

std::string JoinNameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '|';
    }
    return list;
}

bool NameListHolds(std::string_view list, std::string_view name) {
    // An empty name searches for "||", so it is found only where the list has an empty item, as in
    // "A||".
    const std::string item = "|" + std::string(name) + "|";
    return ("|" + std::string(list)).find(item) != std::string::npos;
}

std::string AppendToNameList(std::string_view list, std::string_view name) {
    std::string appended(list);
    if (!appended.empty() && appended.back() != '|') {
        appended += '|';
    }
    appended.append(name).append("|");
    return appended;
}

std::string RemoveFromNameList(std::string_view list, std::string_view name) {
    // Without this return an empty name would match empty items and turn "A||B|" into "A|B|".
    if (name.empty()) {
        return std::string(list);
    }
    std::string kept;
    for (const std::string& item : SplitNameList(list)) {
        if (item != name) {
            kept += item;
            kept += '|';
        }
    }
    kept += list.substr(list.rfind('|') + 1);  // npos + 1 is 0: a list without "|" stays whole
    return kept;
}

}  // namespace revovu
