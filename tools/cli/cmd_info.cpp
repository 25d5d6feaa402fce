// revovu info: what the library says about itself.
#include <iostream>
#include <string>

#include "command.h"
#include "json_style.h"
#include "platform/name_list.h"
#include "platform/registry.h"
#include "revovu/revovu.h"

namespace revovu::cli {
namespace {

// Asks twice: the call without a buffer yields the size, the second fills a buffer of that size.
// The size counts the terminating zero, so a name of 6 characters needs 7 bytes and is cut back to
// 6 at the end. A failed second call gives an empty string.
std::string LibraryText(int32_t (*get)(char*, int32_t*)) {
    int32_t size = 0;
    get(nullptr, &size);
    std::string text(static_cast<size_t>(size), '\0');
    if (get(text.data(), &size) != REVOVU_OK) {
        return {};
    }
    text.resize(static_cast<size_t>(size - 1));
    return text;
}

// Uses the same two calls as LibraryText, with the number of components coming back through count.
std::string ComponentNames(int32_t& count) {
    int32_t size = 0;
    PVComponentGetNames(nullptr, &size, &count);
    std::string text(static_cast<size_t>(size), '\0');
    PVComponentGetNames(text.data(), &size, &count);
    text.resize(static_cast<size_t>(size - 1));
    return text;
}

void Setup(CLI::App& app) {
    auto* info = app.add_subcommand("info", "Show the library name, API version and components");
    // Static, so the callback can read it without a capture after Setup has returned.
    static bool json = false;
    info->add_flag("--json", json, "Print one JSON object");
    info->callback([] {
        int32_t version = 0;
        PVLibraryGetAPIVersion(&version);
        int32_t count = 0;
        // Fills count as well, so it must run before either output uses that number.
        const std::string components = ComponentNames(count);
        const std::string name = LibraryText(PVLibraryGetName);
        if (json) {
            json_style::PrintJson({{"library", name},
                                   {"api_version", version},
                                   {"components", SplitNameList(components)},
                                   {"component_count", count},
                                   {"registry", reg::DatabasePath()}});
            return;
        }
        std::cout << "library:     " << name << "\n"
                  << "API version: " << version << "\n"
                  << "components:  " << components << " (" << count << ")\n"
                  << "registry:    " << reg::DatabasePath() << "\n";
    });
}

// Hands Setup over during static initialisation; nothing here calls it directly.
CommandRegistration registration("info", Setup);

}  // namespace
}  // namespace revovu::cli
