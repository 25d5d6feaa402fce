// Protection of the stored PIN under the machine key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "peer_process.h"
#include "platform/data_protection.h"
#include "registry_fixture.h"

namespace revovu {
namespace {

// Seals texts with ProtectData, opens them with UnprotectData and checks what happens when the
// value or the key file is changed, missing or made by several processes at once. ProtectData
// makes the key file when there is none; UnprotectData does not. Failure shows as an empty string
// from the first and as no value from the second.
class DataProtection : public test::RegistryTest {
  protected:
    std::string KeyFile() const { return directory() + "/machine.key"; }
};

TEST_F(DataProtection, RoundTrip) {
    for (std::string secret : {std::string(), std::string("1234"),
                               std::string("\x01\xff\x80 ;|\"", 7), std::string(1000, 'p')}) {
        // An empty secret still gives 80 digits, 2 * (24 + 16), so an empty result is free to mean
        // failure.
        std::string sealed = ProtectData(secret);
        ASSERT_FALSE(sealed.empty());
        EXPECT_EQ(sealed.size(), 2 * (24 + 16 + secret.size()));  // nonce, tag, text
        EXPECT_EQ(sealed.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(UnprotectData(sealed), secret);
    }
}

TEST_F(DataProtection, SameTextGivesDifferentValues) {
    std::string first = ProtectData("1234");
    std::string second = ProtectData("1234");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find("1234"), std::string::npos);
    EXPECT_EQ(UnprotectData(second), "1234");
}

TEST_F(DataProtection, KeyFileIsMadeAtFirstUseAndPrivate) {
    struct stat info {};
    // 80 zeros have the right form for a sealed empty text, so the value is not refused for its
    // length or digits.
    EXPECT_FALSE(UnprotectData(std::string(80, '0')));
    EXPECT_NE(stat(KeyFile().c_str(), &info), 0) << "made by a mere unprotect";

    // With the umask at 0 nothing is masked off, so the 0600 checked below must come from the code
    // that makes the file.
    mode_t old = umask(0);
    std::string sealed = ProtectData("1234");
    umask(old);
    ASSERT_FALSE(sealed.empty());
    EXPECT_EQ(MachineKeyPath(), KeyFile());
    ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

// Puts a different but valid digit in place, so length and alphabet stay right and the change
// itself has to be noticed.
std::string Flip(std::string hex, size_t at) {
    hex[at] = hex[at] == '0' ? '1' : '0';
    return hex;
}

TEST_F(DataProtection, ChangedOrMalformedValuesAreRefused) {
    std::string sealed = ProtectData("4711");
    ASSERT_FALSE(sealed.empty());
    // The four bytes of text give 88 digits: 0 to 47 are the nonce, 48 to 79 the tag and 80 to 87
    // the text. Digit 51 is thus in the tag, and 78 digits are one byte short of nonce and tag.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"nonce changed", Flip(sealed, 0)},
        {"tag changed", Flip(sealed, 2 * 24 + 3)},
        {"text changed", Flip(sealed, sealed.size() - 1)},
        {"cut short", sealed.substr(0, sealed.size() - 2)},
        {"byte added", sealed + "00"},
        {"odd length", sealed.substr(1)},
        {"not hexadecimal", sealed.substr(0, sealed.size() - 1) + "g"},
        {"leading space", " " + sealed.substr(1)},
        {"shorter than nonce and tag", sealed.substr(0, 78)},
        {"empty", ""},
        {"scrambled PIN of old", "5:3<"},
    };
    for (const auto& [name, value] : cases) {
        EXPECT_FALSE(UnprotectData(value)) << name;
    }
}

TEST_F(DataProtection, AnotherMachineKeyCannotOpenIt) {
    std::string sealed = ProtectData("1234");
    ASSERT_FALSE(sealed.empty());
    ASSERT_EQ(std::remove(KeyFile().c_str()), 0);
    EXPECT_FALSE(UnprotectData(sealed));
    ASSERT_FALSE(ProtectData("other").empty());  // a new key
    EXPECT_FALSE(UnprotectData(sealed));
}

TEST_F(DataProtection, UntrustworthyKeyFileIsNeitherUsedNorReplaced) {
    std::string sealed = ProtectData("1234");
    ASSERT_FALSE(sealed.empty());

    ASSERT_EQ(chmod(KeyFile().c_str(), 0644), 0);  // readable by others
    EXPECT_EQ(ProtectData("1234"), "");
    EXPECT_FALSE(UnprotectData(sealed));
    // Opening works again once the mode is back, so the refused calls left the key as it was.
    ASSERT_EQ(chmod(KeyFile().c_str(), 0600), 0);
    EXPECT_EQ(UnprotectData(sealed), "1234");

    std::ofstream(KeyFile(), std::ios::app) << "x";  // 33 bytes
    EXPECT_EQ(ProtectData("1234"), "");
    struct stat info {};
    ASSERT_EQ(stat(KeyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 33);
}

TEST_F(DataProtection, NoLocationNoProtection) {
    UseLocation(directory() + "/missing/registry.db");
    EXPECT_EQ(ProtectData("1234"), "");
}

// Processes that make the key at the same moment end up with one key.
TEST_F(DataProtection, FirstUseRaceGivesOneKey) {
    std::vector<std::vector<std::string>> runs;
    for (int i = 0; i < 6; ++i) {
        runs.push_back({"protect", "PIN " + std::to_string(i)});
    }
    // Had two peers sealed under different keys, at least one value would not open with the key
    // left on disk.
    auto results = test::RunPeersTogether(runs);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(results[i].exitCode, 0) << results[i].output;
        EXPECT_EQ(UnprotectData(results[i].output), "PIN " + std::to_string(i));
    }
}

}  // namespace
}  // namespace revovu
