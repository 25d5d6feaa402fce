// The countries with their dialling codes for the service sheet's country-code list: every
// entry "Name (code)" followed by "|", empty when the list cannot be had (the field then just
// takes typed text).
#pragma once

#include <string>

namespace revovu::ui {

std::string CountryListText();

}  // namespace revovu::ui
