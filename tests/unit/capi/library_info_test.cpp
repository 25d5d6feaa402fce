// The start, stop and library information functions, called as a host calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "revovu/revovu.h"

namespace {

// The size argument works both ways: it goes in as the capacity and comes back as the bytes
// needed, whether or not the copy took place.
TEST(LibraryName, CopyRuleReportsTheSizeAndCopiesOnlyWhatFits) {
    struct Case {
        int32_t capacity;
        int32_t status;
    };
    // The name has 15 characters, so with its terminating zero it needs 16 bytes. A capacity of 15
    // would hold the characters but not the zero and is refused like 0 and 5.
    for (Case c : {Case{0, 6}, Case{5, 6}, Case{15, 6}, Case{16, 0}, Case{64, 0}}) {
        std::vector<char> buffer(64, '#');
        int32_t size = c.capacity;
        EXPECT_EQ(PVLibraryGetName(buffer.data(), &size), c.status) << c.capacity;
        EXPECT_EQ(size, 16);
        if (c.status == 0) {
            EXPECT_STREQ(buffer.data(), "Parvela GSM/PCS");
            EXPECT_EQ(buffer[16], '#');  // nothing past the terminating zero
        } else {
            // A refused call leaves the buffer as it was, so there is no shortened name in it.
            EXPECT_EQ(buffer[0], '#');
        }
    }
}

TEST(LibraryName, NullSizeIsAFailureNotACrash) {
    char buffer[32];
    EXPECT_EQ(PVLibraryGetName(buffer, nullptr), REVOVU_FAILED);
    int32_t size = 32;
    // Without a buffer the call fails, yet it still writes the needed size, whatever capacity was
    // passed in.
    EXPECT_EQ(PVLibraryGetName(nullptr, &size), REVOVU_FAILED);
    EXPECT_EQ(size, 16);
}

TEST(ComponentNames, OneNameFollowedByTheSeparator) {
    char buffer[32];
    int32_t size = sizeof buffer;
    int32_t count = 0;
    EXPECT_EQ(PVComponentGetNames(buffer, &size, &count), REVOVU_OK);
    EXPECT_STREQ(buffer, "Parvela GSM/PCS|");
    EXPECT_EQ(count, 1);
    // The separator makes the list 16 characters and the zero makes it 17 bytes, so 16 is one too
    // few. The null count is accepted here.
    size = 16;
    EXPECT_EQ(PVComponentGetNames(buffer, &size, nullptr), REVOVU_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 17);
}

TEST(LibraryInfo, VersionAndInfoStringsAndTheirTwins) {
    int32_t version = 0;
    EXPECT_EQ(PVLibraryGetAPIVersion(&version), REVOVU_OK);
    EXPECT_EQ(version, 1);
    // Set back to 0 so that the second call has to write the 1 itself.
    version = 0;
    EXPECT_EQ(PVILibraryGetAPIVersion(&version), REVOVU_OK);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(PVLibraryGetInfoString(1, 2, 3, 4), REVOVU_NOT_SUPPORTED);
    EXPECT_EQ(PVILibraryGetInfoString(0, 0, 0, 0), REVOVU_NOT_SUPPORTED);
    char buffer[16];
    int32_t size = sizeof buffer;
    EXPECT_EQ(PVILibraryGetName(buffer, &size), REVOVU_OK);
    EXPECT_STREQ(buffer, "Parvela GSM/PCS");
}

TEST(SyncInitExit, StartTwiceAndStopBeforeStartAreHarmless) {
    EXPECT_EQ(PVSyncExit(1000), REVOVU_OK);
    EXPECT_EQ(PVSyncInit(1000), REVOVU_OK);
    EXPECT_EQ(PVISyncInit(1000), REVOVU_OK);
    EXPECT_EQ(PVISyncExit(1000), REVOVU_OK);
    EXPECT_EQ(PVSyncExit(1000), REVOVU_OK);
}

TEST(SyncInitExit, ConcurrentStartsAndStopsFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                // Odd threads begin with a start and even ones with a stop, so both kinds of call
                // meet from the first round on.
                EXPECT_EQ((i + t) % 2 ? PVSyncInit(0) : PVSyncExit(0), REVOVU_OK);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Even threads end with a start (i = 49), so the library may still be running here and needs a
    // last stop.
    EXPECT_EQ(PVSyncExit(0), REVOVU_OK);
}

}  // namespace
