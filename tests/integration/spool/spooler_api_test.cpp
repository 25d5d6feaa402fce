// PVSpoolerStart, PVSpoolerStop, PVSpoolerTransmitNow and PVSpoolerGetStatus with their PVI
// forms, on the component of this process.
#include <gtest/gtest.h>

#include "core/component.h"
#include "revovu/revovu.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu::test {
namespace {

// Checks how the spooler functions depend on the component's state and how they pass spooler
// selections in and out. SetUp attaches the module for each test, and a test that needs a running
// component calls SyncInit and SyncExit itself, which lets the first test see the refusals that
// come before initialisation. The selection is a bit mask, 1 for the inbox and 2 for the outbox,
// and a successful start or stop overwrites it with the spoolers that run afterwards. GetStatus
// then confirms the result for one spooler.
class SpoolerFunctions : public ::testing::Test {
  protected:
    SpoolerFunctions() {
        for (const char* delay : {"DTR Settle", "Disconnect Settle"}) {
            registry_.SetTiming(delay, 0);
        }
        registry_.SetTiming("Command Timeout", 300);
    }
    // ASSERT_NE returns from its function on failure, so it needs a void one and cannot move into
    // the constructor.
    void SetUp() override {
        AttachModule();
        ASSERT_NE(TheComponent(), nullptr);
    }
    void TearDown() override { DetachModule(); }

    // The -9 matches no expected result, so an output the call leaves unwritten fails its
    // comparison.
    struct Status {
        int32_t status = -9, messageType = -9, count = -9;
    };
    static Status GetStatus(int32_t type) {
        Status s;
        EXPECT_EQ(PVISpoolerGetStatus(type, &s.status, &s.messageType, &s.count), REVOVU_OK);
        return s;
    }

    TempRegistry registry_;
};

TEST_F(SpoolerFunctions, RefusedWithoutComponentOrBeforeInit) {
    int32_t bits = 3, status = 0, type = 0, count = 0;
    EXPECT_EQ(PVSpoolerStart(&bits), REVOVU_NOT_INITIALISED);
    EXPECT_EQ(PVSpoolerStop(&bits), REVOVU_NOT_INITIALISED);
    EXPECT_EQ(PVSpoolerTransmitNow(&bits), REVOVU_NOT_INITIALISED);
    EXPECT_EQ(PVSpoolerGetStatus(2, &status, &type, &count), REVOVU_NOT_INITIALISED);
    // With the component gone the PVI forms fail too. TearDown detaches again, so a second
    // DetachModule has to be tolerated.
    DetachModule();
    EXPECT_EQ(PVISpoolerStart(&bits), REVOVU_FAILED);
    EXPECT_EQ(PVISpoolerGetStatus(2, &status, &type, &count), REVOVU_FAILED);
    EXPECT_EQ(bits, 3);
}

TEST_F(SpoolerFunctions, StartWithoutAnAnsweringDeviceStopsBoth) {
    TheComponent()->SyncInit();
    int32_t bits = 3;
    EXPECT_EQ(PVSpoolerStart(&bits), REVOVU_FAILED);
    EXPECT_EQ(GetStatus(1).status, REVOVU_SPOOLER_STOPPED);
    EXPECT_EQ(GetStatus(2).status, REVOVU_SPOOLER_STOPPED);
    EXPECT_EQ(PVSpoolerStart(nullptr), REVOVU_MISSING_POINTER);
    TheComponent()->SyncExit();
}

TEST_F(SpoolerFunctions, StartStopTransmitNowAndStatus) {
    // Declared ahead of SyncInit so that the device is still there until SyncExit is done with its
    // port.
    SimProcess sim;
    TheComponent()->SyncInit();
    ASSERT_EQ(TheComponent()->ports().AddPort(sim.port(), true, false, false), 1);
    int32_t bits = 2;
    EXPECT_EQ(PVSpoolerStart(&bits), REVOVU_OK);
    EXPECT_EQ(bits, 2);
    bits = 1;
    // Only the inbox is requested, yet 3 comes back because the outbox still runs from the call
    // before.
    EXPECT_EQ(PVISpoolerStart(&bits), REVOVU_OK);
    EXPECT_EQ(bits, 3);

    const Status outbox = GetStatus(2);
    EXPECT_EQ(outbox.status, REVOVU_SPOOLER_RUNNING);
    EXPECT_EQ(outbox.messageType, 1);
    EXPECT_EQ(outbox.count, 0);
    const Status inbox = GetStatus(1);
    EXPECT_EQ(inbox.status, REVOVU_SPOOLER_RUNNING);
    EXPECT_EQ(inbox.count, -1);
    const Status other = GetStatus(7);
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.messageType, 1);

    // Bit 4 stands for no spooler: 7 goes in and 3, the two running ones, comes out.
    bits = 7;
    EXPECT_EQ(PVSpoolerTransmitNow(&bits), REVOVU_OK);
    EXPECT_EQ(bits, 3);
    bits = 1;
    EXPECT_EQ(PVISpoolerStop(&bits), REVOVU_OK);
    EXPECT_EQ(bits, 2);
    EXPECT_EQ(GetStatus(1).status, REVOVU_SPOOLER_STOPPED);
    bits = 2;
    EXPECT_EQ(PVSpoolerStop(&bits), REVOVU_OK);
    EXPECT_EQ(bits, 0);
    TheComponent()->SyncExit();
}

TEST_F(SpoolerFunctions, OutboxCountIsTheWaitingEntries) {
    TheComponent()->SyncInit();
    COutboxEntry entry;
    entry.sendTime = OleDate::FromValue(OleDate::Now().value() + 1.0);  // tomorrow
    TheComponent()->outbox().Queue(&entry);
    // Queuing the same object again makes a second waiting entry; the count goes by calls, not by
    // distinct content.
    TheComponent()->outbox().Queue(&entry);
    EXPECT_EQ(GetStatus(2).count, 2);
    int32_t status = 0, type = 0;
    EXPECT_EQ(PVSpoolerGetStatus(2, &status, &type, nullptr), REVOVU_MISSING_POINTER);
    TheComponent()->SyncExit();
}

}  // namespace
}  // namespace revovu::test
