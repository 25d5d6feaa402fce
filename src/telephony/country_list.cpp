#include "telephony/country_list.h"

#include <chrono>
#include <cstddef>
#include <new>
#include <optional>
#include <vector>

#include "platform/message_queue.h"
#include "platform/timing.h"
#include "telephony/country_list_reader.h"
#include "telephony/line_stubs.h"

namespace revovu::telephony {
namespace {

const TimingConstant kTelephonyReinitWait{"Telephony Reinit Wait", 5000};

constexpr const char* kApplicationName = "revovu";
// A whole list is some tens of kilobytes; a provider asking for more is broken.
constexpr uint32_t kLargestCountryList = 1 << 20;
// The first call learns the size and the second fills the list; a list that grows between
// calls gets a few more, a provider whose size never settles does not hold the caller.
constexpr int kCountryListCalls = 4;

void IgnoreLineEvent(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}

void WaitDispatching(std::chrono::milliseconds wait) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + wait;
    for (auto left = wait; left > milliseconds::zero();
         left = ceil<milliseconds>(deadline - steady_clock::now())) {
        ProcessMessages(left);
    }
}

// The application's connection to the provider for the time of one list. lineGetCountry
// needs none, so a connection that fails to open changes nothing but the closing.
class LineConnection {
  public:
    LineConnection() : open_(Initialize() == kLineOk) {}
    ~LineConnection() {
        if (open_) {
            lineShutdown(app_);
        }
    }
    LineConnection(const LineConnection&) = delete;
    LineConnection& operator=(const LineConnection&) = delete;

  private:
    int32_t Initialize() {
        int32_t result = InitializeOnce();
        if (result == kLineErrReinit) {
            // The provider is being set up again: one more try once it had the time.
            WaitDispatching(kTelephonyReinitWait.Duration());
            result = InitializeOnce();
        }
        // kLineErrNoDevice, no line device installed, needs nothing here: modems reach the
        // component as its ports, not as telephony lines.
        return result;
    }

    int32_t InitializeOnce() {
        uint32_t devices = 0;
        // A Linux module has no instance handle to pass.
        return lineInitialize(&app_, nullptr, IgnoreLineEvent, kApplicationName, &devices);
    }

    LineAppHandle app_ = 0;
    bool open_;
};

// The provider's list of every country in a buffer of exactly the size it asked for.
std::optional<std::vector<std::byte>> FetchCountryList() {
    uint32_t size = sizeof(LineCountryList);
    for (int call = 0; call < kCountryListCalls; ++call) {
        std::vector<std::byte> buffer(size);
        auto* list = new (buffer.data()) LineCountryList{};
        list->totalSize = size;
        if (lineGetCountry(kAllCountries, kLineApiVersion, list) != kLineOk) {
            return std::nullopt;
        }
        if (list->neededSize <= size) {
            return buffer;
        }
        if (list->neededSize > kLargestCountryList) {
            return std::nullopt;
        }
        size = list->neededSize;
    }
    return std::nullopt;
}

}  // namespace

std::string CountryListText() {
    const LineConnection connection;
    const auto buffer = FetchCountryList();
    const auto countries = buffer ? ReadCountryList(*buffer) : std::nullopt;
    if (!countries) {
        return {};
    }
    std::string text;
    for (const Country& country : *countries) {
        text += country.name + " (" + std::to_string(country.code) + ")|";
    }
    return text;
}

}  // namespace revovu::telephony
