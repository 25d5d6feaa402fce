#include "ui/country_list.h"

namespace revovu::ui {

// No telephony provider is built yet: no countries to offer.
std::string CountryListText() {
    return {};
}

}  // namespace revovu::ui
