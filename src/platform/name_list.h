// Name lists as the registry keeps them: every name followed by "|" (Office|Alerts|).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace revovu {

// The names in order, each the text before the next "|"; text after the last "|" is not a
// name.
std::vector<std::string> SplitNameList(std::string_view list);

// Every name followed by "|".
std::string JoinNameList(const std::vector<std::string>& names);

// Whether name is an item of the list. Names match between "|" characters, so COM1 is not in
// COM11|, and a tail after the last "|" is no item.
bool NameListHolds(std::string_view list, std::string_view name);

// The list with name appended as its last item. A list that a hand edit left without its last
// "|" gets it first, so that its tail and the new name stay two names.
std::string AppendToNameList(std::string_view list, std::string_view name);

// The list without any item equal to name; text after the last "|" stays as it was. An empty
// name leaves the list unchanged.
std::string RemoveFromNameList(std::string_view list, std::string_view name);

}  // namespace revovu
