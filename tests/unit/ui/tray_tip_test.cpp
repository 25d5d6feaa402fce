/*
 * Checks that TrayTip passes short text through and cuts longer text after 63 characters, not
 * bytes: 70 two-byte letters must leave 63 whole ones, 126 bytes of valid UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"
#include "ui/tray_window.h"

namespace revovu {
namespace {

TEST(TrayTip, ATipLongerThanTheIconTakesIsCutTo63Characters) {
    EXPECT_EQ(ui::TrayTip("Parvela GSM/PCS"), "Parvela GSM/PCS");
    const std::string sixtyThree(63, 'x');
    EXPECT_EQ(ui::TrayTip(sixtyThree + "yz"), sixtyThree);
    std::string umlauts;
    for (int i = 0; i < 70; ++i) {
        umlauts += "\xc3\xbc";  // ü, two bytes each
    }
    const std::string cut = ui::TrayTip(umlauts);
    EXPECT_EQ(CountCharacters(cut), 63u);
    EXPECT_TRUE(IsValidUtf8(cut));
}

}  // namespace
}  // namespace revovu
