// Host text to internal UTF-8 text and back, with the host code page from the registry.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_text.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using namespace std::string_literals;

class HostText : public ::testing::Test {
  protected:
    void SetUp() override { ReloadHostCodePage(); }
    void TearDown() override {
        registry_.reset();
        ReloadHostCodePage();
    }
    void SetCodePage(const std::string& name) {
        auto key = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->WriteString("Host Code Page", name));
        ReloadHostCodePage();
    }

  private:
    std::unique_ptr<test::TempRegistry> registry_ = std::make_unique<test::TempRegistry>();
};

struct Conversion {
    std::string host;
    std::string internal;
};

TEST_F(HostText, Utf8HostIsTheDefault) {
    EXPECT_EQ(HostCodePage(), "UTF-8");
    const std::string texts[] = {
        "plain ASCII 0123 |;\r\n\t\x1A",
        "a\0b"s,
        "äöüß ÄÖÜ",
        "€ 5",
        "„quoted“ ‚single‘ – — …",
        "Ω 日本語 smile 😀!",
        "a\u0080b \uFFFD",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(HostToInternal(text), text) << text;
        EXPECT_EQ(InternalToHost(text), text) << text;
    }
}

// Text with a malformed sequence anywhere is refused as a whole, never changed.
TEST_F(HostText, InvalidUtf8IsRefused) {
    const char* cases[] = {
        "\xFF",
        "a\x80z",                 // stray continuation byte
        "a\xC3",                  // cut short at the end
        "\xE2\x82",               // "€" cut short
        "\xE2\x82z\xE2\x82\xAC",  // ... before a whole one
        "\xC3\x28",               // lead byte without its continuation
        "\xC0\xAF",               // overlong "/"
        "\xED\xA0\x80",           // UTF-16 surrogate
        "\xF4\x90\x80\x80",       // above U+10FFFF
        "ok \xE4 ok",             // Latin-1 byte in UTF-8 text
        "X\xFF",                  // two names that must not become one
        "X\xFE",
    };
    for (const char* text : cases)
        EXPECT_EQ(HostToInternal(text), std::nullopt) << text;
}

TEST_F(HostText, OtherHostCodePageFromTheRegistry) {
    SetCodePage("ISO-8859-15");
    EXPECT_EQ(HostCodePage(), "ISO-8859-15");
    const Conversion both[] = {
        {"\xA4", "€"},      {"\xE4\xF6\xFC\xDF", "äöüß"}, {"\xBC\xBD\xBE", "ŒœŸ"},
        {"\xA6\xA8", "Šš"}, {"plain", "plain"},
    };
    for (const Conversion& c : both) {
        EXPECT_EQ(HostToInternal(c.host), c.internal) << c.host;
        EXPECT_EQ(InternalToHost(c.internal), c.host) << c.host;
    }
    // Characters that ISO-8859-15 lacks.
    EXPECT_EQ(InternalToHost("¤ ™ „xЖ"), "? ? ?x?");
    // UTF-8 bytes are two Latin-9 characters now ("Ã" and the euro sign), not one "ä".
    EXPECT_EQ(HostToInternal("\xC3\xA4"), "Ã€");
}

// Windows-1252 through iconv: the bytes it leaves undefined are not text and are refused; a
// character it lacks leaves as '?'.
TEST_F(HostText, Cp1252HostRefusesItsUndefinedBytes) {
    SetCodePage("CP1252");
    EXPECT_EQ(HostToInternal("Gr\xFC\xDF"
                             "e \x80 \x84x\x93"),
              "Grüße € „x“");
    for (const char* text : {"\x81", "a\x8D", "\x8F b", "\x90", "ok \x9D"})
        EXPECT_EQ(HostToInternal(text), std::nullopt) << text;
    EXPECT_EQ(InternalToHost("Привет € 😀"), "?????? \x80 ?");
}

TEST_F(HostText, CodePageIsReadOnceUntilReloaded) {
    SetCodePage("ISO-8859-1");
    auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->DeleteValue("Host Code Page"));
    EXPECT_EQ(HostCodePage(), "ISO-8859-1");
    EXPECT_EQ(InternalToHost("ä"), "\xE4");
    ReloadHostCodePage();
    EXPECT_EQ(HostCodePage(), "UTF-8");
    EXPECT_EQ(InternalToHost("ä"), "ä");
}

TEST_F(HostText, UnusableCodePageFallsBackToUtf8) {
    const char* names[] = {
        "NO-SUCH-CHARSET",
        "",
        "   ",
        "ISO-8859-1//IGNORE",  // would drop characters silently
        "ISO-8859-1//TRANSLIT",
        "UTF-16",  // not ASCII-compatible: NUL bytes in C strings
        "UCS-4",
    };
    for (const char* name : names) {
        SetCodePage(name);
        EXPECT_EQ(HostCodePage(), "UTF-8") << name;
        EXPECT_EQ(HostToInternal("ä€"), "ä€") << name;
        EXPECT_EQ(InternalToHost("ä€"), "ä€") << name;
    }
}

TEST_F(HostText, Utf8UnderAnotherSpellingUsesTheUtf8Tables) {
    for (const char* name : {"utf8", "utf-8", "UTF_8", " UTF-8 "}) {
        SetCodePage(name);
        EXPECT_EQ(HostToInternal("\xE4"), std::nullopt) << name;
        EXPECT_EQ(InternalToHost("\u0081"), "\u0081") << name;
    }
}

TEST_F(HostText, UnreadableRegistryMeansUtf8) {
    setenv("REVOVU_REGISTRY", "/dev/null/registry.db", 1);
    reg::ResetConnection();
    ReloadHostCodePage();
    EXPECT_EQ(HostCodePage(), "UTF-8");
    EXPECT_EQ(HostToInternal("ä"), "ä");
}

// Conversions on several threads while the setting is reloaded (run under TSan too).
TEST_F(HostText, ConvertsOnManyThreadsWhileReloading) {
    SetCodePage("ISO-8859-15");
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (HostToInternal("\xA4") != "€" || InternalToHost("€") != "\xA4")
                    ++wrong;
            }
        });
    }
    for (int i = 0; i < 20; ++i)
        ReloadHostCodePage();
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace revovu
