// The countries the telephony provider knows, with their dialling codes, for a person who
// picks a service's country code.
#pragma once

#include <string>

namespace revovu::telephony {

// "Name (code)" for every country, each followed by '|', in the provider's order, such as
// "Germany (49)|"; empty when the provider is missing or gives no usable list. Takes a short
// connection to the provider. When the provider is being set up again, it waits for it while
// dispatching the calling thread's messages, so that thread's windows stay alive.
std::string CountryListText();

}  // namespace revovu::telephony
