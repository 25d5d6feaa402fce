// The configuration dialog through the shared library, whose dialog backend is headless: the
// sheet ends as cancelled, with no changes.
#include <gtest/gtest.h>

#include "revovu/revovu.h"

namespace {

TEST(ConfigDialog, HeadlessTheSheetEndsCancelledWithoutChanges) {
    int32_t changes = -1;
    EXPECT_EQ(PVLibraryConfigDlg(0, 1, "", &changes), REVOVU_NOT_INITIALISED);
    EXPECT_EQ(changes, -1);
    ASSERT_EQ(PVSyncInit(0), REVOVU_OK);
    EXPECT_EQ(PVLibraryConfigDlg(0, 2, "", &changes), REVOVU_NOT_SUPPORTED);
    EXPECT_EQ(changes, -1);
    EXPECT_EQ(PVLibraryConfigDlg(0, 1, "", &changes), REVOVU_OK);
    EXPECT_EQ(changes, 0);
    changes = -1;
    EXPECT_EQ(PVILibraryConfigDlg(0, &changes), REVOVU_OK);
    EXPECT_EQ(changes, 0);
    changes = -1;
    EXPECT_EQ(PVILibraryConfigDlgEx(0, 3, nullptr, &changes), REVOVU_OK);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(PVILibraryConfigDlgEx(0, 4, nullptr, &changes), REVOVU_NOT_SUPPORTED);
    EXPECT_EQ(PVLibraryConfigDlg(0, 1, nullptr, nullptr), REVOVU_OK);
    ASSERT_EQ(PVSyncExit(0), REVOVU_OK);
}

}  // namespace
