// What every caller of the service functions may rely on, checked the same way whether the
// functions read the component's list or the registry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/service_list.h"

namespace revovu::test {

// Describes one family of functions by pointers, so the same checks can run on symbols found in a
// loaded library and on functions linked into the test. WriteServiceProfiles stores the two
// profiles that ExpectPropertiesStatusCodes and ProfilesNamesText take for granted, and must run
// before them. A caller that reads the component's list has to write them before the library
// attaches. The checks fill buffers with '#' to tell an untouched byte from a written one.
struct ServiceFunctions {
    const char* family;
    int32_t (*getNames)(char* buffer, int32_t* size, int32_t* count);
    int32_t (*getProps)(const char* service, int32_t* messageType, char* buffer, int32_t* size);
};

// Internal text is Windows-1252; the functions speak UTF-8 to the host.
inline const char* kZurichInternal = "Z\u00FCrich";
inline const char* kZurichHost = "Z\xC3\xBCrich";
// The last field adds 1 for splitting and 2 for optimizing, hence 3 for Office. The text has 18
// characters and needs 19 bytes with its terminating zero.
inline const char* kOfficeProperties = "SMS|49;171|COM2||3";

// Office as in the documented example, and a name that needs converting on its way out.
inline void WriteServiceProfiles() {
    // The list is not loaded first: Add writes through to the registry and creates what it needs
    // there.
    CServiceList list;
    CService office;
    office.name = "Office";
    office.countryCode = "49";
    office.prefix = "171";
    office.port = "COM2";
    office.splitting = office.optimizeSplitting = true;
    ASSERT_TRUE(list.Add(office));
    CService zurich;
    zurich.name = kZurichInternal;
    zurich.port = "/dev/ttyACM0";
    ASSERT_TRUE(list.Add(zurich));
}

inline void ExpectNames(const ServiceFunctions& f, const std::string& text, int32_t services) {
    SCOPED_TRACE(f.family);
    const int32_t needed = static_cast<int32_t>(text.size() + 1);
    std::vector<char> buffer(needed + 8, '#');
    // The -7 is a mark: a call refused with 1 for a missing pointer must leave both the count and
    // the size as they were.
    int32_t size = needed, count = -7;
    EXPECT_EQ(f.getNames(nullptr, &size, &count), 1);
    EXPECT_EQ(f.getNames(buffer.data(), nullptr, &count), 1);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(size, needed);

    // One byte short gives 6, and the size and count are filled in while the buffer stays
    // untouched. For "Office|Zürich|" that is 15 bytes offered and 16 needed, as the umlaut takes
    // two.
    size = needed - 1;
    EXPECT_EQ(f.getNames(buffer.data(), &size, &count), 6);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(count, services);
    EXPECT_EQ(buffer[0], '#');

    count = -7;
    // The size still holds what the short call reported, so this is the retry a host would make,
    // with a buffer that fits exactly.
    EXPECT_EQ(f.getNames(buffer.data(), &size, &count), 0);
    EXPECT_EQ(std::string(buffer.data()), text);
    EXPECT_EQ(buffer[needed], '#');
    EXPECT_EQ(count, services);
    EXPECT_EQ(f.getNames(buffer.data(), &size, nullptr), 0);  // the count is optional
}

inline void ExpectPropertiesStatusCodes(const ServiceFunctions& f) {
    SCOPED_TRACE(f.family);
    const int32_t needed = static_cast<int32_t>(std::string(kOfficeProperties).size() + 1);
    struct Case {
        const char* what;
        const char* name;
        bool withType, withBuffer, withSize;
        int32_t capacity;
        int32_t status, type, size;  // type and size as left afterwards
        const char* text;            // nullptr: the buffer stays untouched
    };
    // A missing name or message type gives 1 and changes nothing, so 9 and 64 remain. An unknown
    // name gives -1 and zeroes the outputs it was given. A buffer without a size also gives 1, but
    // the type has been set by then.
    const Case cases[] = {
        {"no name", nullptr, true, true, true, 64, 1, 9, 64, nullptr},
        {"no message type", "Office", false, true, true, 64, 1, 9, 64, nullptr},
        {"unknown", "Nobody", true, true, true, 64, -1, 0, 0, nullptr},
        {"unknown, no size", "Nobody", true, true, false, 0, -1, 0, 0, nullptr},
        {"names compare exactly", "office", true, true, true, 64, -1, 0, 0, nullptr},
        {"type only", "Office", true, false, true, 64, 0, 1, 64, nullptr},
        {"no size", "Office", true, true, false, 0, 1, 1, 0, nullptr},
        {"too small", "Office", true, true, true, needed - 1, 6, 1, needed, nullptr},
        {"fits", "Office", true, true, true, needed, 0, 1, needed, kOfficeProperties},
        {"host text in", kZurichHost, true, true, true, 64, 0, 1, 22, "SMS|;|/dev/ttyACM0||0"},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(80, '#');
        int32_t type = 9, size = c.capacity;
        const int32_t status =
            f.getProps(c.name, c.withType ? &type : nullptr, c.withBuffer ? buffer.data() : nullptr,
                       c.withSize ? &size : nullptr);
        EXPECT_EQ(status, c.status) << c.what;
        if (c.withType) {
            EXPECT_EQ(type, c.type) << c.what;
        }
        if (c.withSize) {
            EXPECT_EQ(size, c.size) << c.what;
        }
        if (c.text) {
            EXPECT_EQ(std::string(buffer.data()), c.text) << c.what;
            // The byte behind the terminating zero must still be the filler, which shows that
            // nothing was written past the text.
            EXPECT_EQ(buffer[std::string(c.text).size() + 1], '#') << c.what;
        } else {
            EXPECT_EQ(buffer[0], '#') << c.what;
        }
    }
}

inline std::string ProfilesNamesText() {
    return std::string("Office|") + kZurichHost + "|";
}

}  // namespace revovu::test
