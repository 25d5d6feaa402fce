// revovu countries: the countries and dialling codes that the telephony provider knows, in the
// user's language, as the service sheet offers them for a country code.
#include <iostream>
#include <string>

#include "command.h"
#include "telephony/country_list.h"
#include "telephony/provider_library.h"

namespace revovu::cli {
namespace {

void Setup(CLI::App& app) {
    auto* countries = app.add_subcommand(
        "countries", "List the countries and their dialling codes, one \"Name (code)\" a line");
    countries->callback([] {
        const std::string list = telephony::CountryListText();
        if (list.empty()) {
            std::cerr << "revovu: no country list: the telephony provider "
                      << telephony::kProviderFileName << " is missing or gave none\n";
            ExitWith(1);
            return;
        }
        for (std::size_t start = 0, bar; (bar = list.find('|', start)) != std::string::npos;
             start = bar + 1) {
            std::cout << list.substr(start, bar - start) << "\n";
        }
    });
}

CommandRegistration registration("countries", Setup);

}  // namespace
}  // namespace revovu::cli
