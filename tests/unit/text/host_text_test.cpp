// Host text to internal Windows-1252 text and back, with the host code page from the registry.
#include <gtest/gtest.h>

#include <stdlib.h>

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
    const Conversion cases[] = {
        {"plain ASCII 0123 |;\r\n\t\x1A", "plain ASCII 0123 |;\r\n\t\x1A"},
        {"a\0b"s, "a\0b"s},
        {"äöüß ÄÖÜ", "\xE4\xF6\xFC\xDF \xC4\xD6\xDC"},
        {"€ 5", "\x80 5"},
        {"„quoted“ ‚single‘ – — …", "\x84quoted\x93 \x82single\x91 \x96 \x97 \x85"},
        {"Œœ Šš Žž Ÿ ƒ ™ ‰", "\x8C\x9C \x8A\x9A \x8E\x9E \x9F \x83 \x99 \x89"},
        {"\u00A0¡¿ÿ", "\xA0\xA1\xBF\xFF"},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(HostToInternal(c.host), c.internal) << c.host;
        EXPECT_EQ(InternalToHost(c.internal), c.host) << c.host;
    }
}

TEST_F(HostText, CharactersOutsideWindows1252BecomeQuestionMarks) {
    const Conversion cases[] = {
        {"Ω", "?"},          {"日本語", "???"}, {"smile 😀!", "smile ?!"},
        {"a\u0080b", "a?b"},  // a C1 control that Windows-1252 gives a printable character
        {"\u0100", "?"},     {"\uFFFD", "?"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(HostToInternal(c.host), c.internal) << c.host;
}

// Each malformed sequence (its longest valid start) becomes one '?'; nothing else is lost.
TEST_F(HostText, InvalidUtf8BecomesQuestionMarks) {
    const Conversion cases[] = {
        {"\xFF", "?"},
        {"a\x80z", "a?z"},  // stray continuation byte
        {"a\xC3", "a?"},    // cut short at the end
        {"\xE2\x82", "?"},  // "€" cut short
        {"\xE2\x82z\xE2\x82\xAC", "?z\x80"},
        {"\xC3\x28", "?("},            // lead byte without its continuation
        {"\xC0\xAF", "??"},            // overlong "/"
        {"\xE0\x80\xAF", "???"},       // overlong, three bytes
        {"\xED\xA0\x80", "???"},       // UTF-16 surrogate
        {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", "?????"},
        {"ok \xE4 ok", "ok ? ok"},  // Latin-1 byte in UTF-8 text
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(HostToInternal(c.host), c.internal);
}

// Every internal byte, the five Windows-1252 leaves undefined included, survives the trip.
TEST_F(HostText, EveryInternalByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string host = InternalToHost(all);
    EXPECT_EQ(HostToInternal(host), all);
    EXPECT_EQ(InternalToHost("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(HostToInternal("\u0081\u008D\u008F\u0090\u009D"), "\x81\x8D\x8F\x90\x9D");
}

TEST_F(HostText, OtherHostCodePageFromTheRegistry) {
    SetCodePage("ISO-8859-15");
    EXPECT_EQ(HostCodePage(), "ISO-8859-15");
    const Conversion both[] = {
        {"\xA4", "\x80"},  // euro sign
        {"\xE4\xF6\xFC\xDF", "\xE4\xF6\xFC\xDF"},
        {"\xBC\xBD\xBE", "\x8C\x9C\x9F"},  // Œ œ Ÿ
        {"\xA6\xA8", "\x8A\x9A"},          // Š š
        {"plain", "plain"},
    };
    for (const Conversion& c : both) {
        EXPECT_EQ(HostToInternal(c.host), c.internal) << c.host;
        EXPECT_EQ(InternalToHost(c.internal), c.host) << c.host;
    }
    // Windows-1252 characters that ISO-8859-15 lacks.
    EXPECT_EQ(InternalToHost("\xA4 \x99 \x84x\x93"), "? ? ?x?");
    // UTF-8 bytes are two Latin-9 characters now ("Ã" and the euro sign), not one "ä".
    EXPECT_EQ(HostToInternal("\xC3\xA4"), "\xC3\x80");
}

TEST_F(HostText, CodePageIsReadOnceUntilReloaded) {
    SetCodePage("ISO-8859-1");
    auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->DeleteValue("Host Code Page"));
    EXPECT_EQ(HostCodePage(), "ISO-8859-1");
    EXPECT_EQ(InternalToHost("\xE4"), "\xE4");
    ReloadHostCodePage();
    EXPECT_EQ(HostCodePage(), "UTF-8");
    EXPECT_EQ(InternalToHost("\xE4"), "ä");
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
        EXPECT_EQ(HostToInternal("ä€"), "\xE4\x80") << name;
        EXPECT_EQ(InternalToHost("\xE4\x80"), "ä€") << name;
    }
}

TEST_F(HostText, Utf8UnderAnotherSpellingUsesTheUtf8Tables) {
    for (const char* name : {"utf8", "utf-8", "UTF_8", " UTF-8 "}) {
        SetCodePage(name);
        EXPECT_EQ(HostToInternal("\xE4"), "?") << name;
        EXPECT_EQ(InternalToHost("\x81"), "\u0081") << name;
    }
}

TEST_F(HostText, UnreadableRegistryMeansUtf8) {
    setenv("REVOVU_REGISTRY", "/dev/null/registry.db", 1);
    reg::ResetConnection();
    ReloadHostCodePage();
    EXPECT_EQ(HostCodePage(), "UTF-8");
    EXPECT_EQ(HostToInternal("ä"), "\xE4");
}

// Conversions on several threads while the setting is reloaded (run under TSan too).
TEST_F(HostText, ConvertsOnManyThreadsWhileReloading) {
    SetCodePage("ISO-8859-15");
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (HostToInternal("\xA4") != "\x80" || InternalToHost("\x80") != "\xA4")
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
