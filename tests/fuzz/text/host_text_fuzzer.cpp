// Any bytes a host hands in as text, through the checked conversion of the host boundary, for
// a UTF-8 host and for a Windows-1252 one (through iconv); the first byte picks which. Never a
// crash; refused exactly when the bytes are not text in that code page; taken text is UTF-8
// and converts back to the same bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "platform/host_text.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "platform/utf8.h"
#include "temp_registry.h"

namespace {

using revovu::fuzz::Require;

// The host code page, set in the registry of the run as an administrator sets it.
void UseCodePage(bool cp1252) {
    static revovu::test::TempRegistry registry;
    static int current = -1;
    if (current == static_cast<int>(cp1252)) {
        return;
    }
    auto key = revovu::reg::Key::Create(revovu::reg::Root::LocalMachine, revovu::kComponentKey);
    Require(key.has_value());
    if (cp1252) {
        Require(key->WriteString("Host Code Page", "CP1252"));
    } else {
        key->DeleteValue("Host Code Page");
    }
    revovu::ReloadHostCodePage();
    Require(revovu::HostCodePage() == (cp1252 ? "CP1252" : "UTF-8"));
    current = cp1252;
}

// The five bytes Windows-1252 leaves undefined.
bool HasUndefinedCp1252Byte(std::string_view text) {
    return text.find_first_of("\x81\x8D\x8F\x90\x9D") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool cp1252 = (data[0] & 1) != 0;
    UseCodePage(cp1252);
    std::string_view host(reinterpret_cast<const char*>(data + 1), size - 1);
    host = host.substr(0, host.find('\0'));  // a C string ends at its NUL
    const std::optional<std::string> internal = revovu::HostToInternal(host);
    Require(internal.has_value() ==
            (cp1252 ? !HasUndefinedCp1252Byte(host) : revovu::IsValidUtf8(host)));
    if (!internal) {
        return 0;
    }
    Require(revovu::IsValidUtf8(*internal));
    Require(cp1252 || *internal == host);
    Require(revovu::InternalToHost(*internal) == host);
    return 0;
}
