#include "platform/host_text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/registry.h"
#include "platform/text_trim.h"
#include "platform/timing.h"  // kComponentKey
#include "platform/utf8.h"

namespace revovu {

namespace {

constexpr char kCodePageValue[] = "Host Code Page";
constexpr char kUtf8[] = "UTF-8";

// The host code page in force. UTF-8 is converted by our own tables; any other character set
// through iconv, with UTF-8 as the pivot.
struct CodePage {
    std::string name;
    bool utf8;
};

struct CodePageSlot {
    std::mutex mutex;
    std::shared_ptr<const CodePage> page;  // null until first needed
};

// The library's start touches it, so it outlives the unload, which still converts texts.
CodePageSlot& Slot() {
    static CodePageSlot slot;
    return slot;
}

class IconvHandle {
  public:
    IconvHandle(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

// Where iconv finds a character the host code page cannot write, the whole UTF-8 sequence
// becomes one '?'.
std::size_t SkipUtf8Char(std::string_view rest) {
    return DecodeUtf8(rest).length;
}

// Output space for iconv that grows as needed.
class IconvOutput {
  public:
    explicit IconvOutput(std::size_t expected) : text_(expected + 16, '\0') {}
    char** next() {
        if (text_.size() - used_ < 16)
            Grow();
        ptr_ = text_.data() + used_;
        left_ = text_.size() - used_;
        return &ptr_;
    }
    std::size_t* left() { return &left_; }
    void Commit() { used_ = ptr_ - text_.data(); }
    void Grow() { text_.resize(text_.size() * 2); }
    void Append(char c) {
        if (used_ == text_.size())
            Grow();
        text_[used_++] = c;
    }
    std::string Take() {
        text_.resize(used_);
        return std::move(text_);
    }

  private:
    std::string text_;
    std::size_t used_ = 0;
    char* ptr_ = nullptr;
    std::size_t left_ = 0;
};

// Converts with iconv. With skip, every piece iconv cannot convert becomes '?' (the character
// sets we accept are ASCII-compatible, so '?' is the same byte on both sides); without it such
// a piece makes the whole conversion fail. nullopt also when iconv cannot open the pair.
std::optional<std::string> Iconv(const std::string& to, const std::string& from,
                                 std::string_view in,
                                 std::size_t (*skip)(std::string_view) = nullptr) {
    IconvHandle cd(to, from);
    if (!cd.valid())
        return std::nullopt;
    IconvOutput out(in.size() * 4);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    while (inLeft > 0) {
        char** outPtr = out.next();
        const std::size_t result = iconv(cd.get(), &inPtr, &inLeft, outPtr, out.left());
        const int error = errno;
        out.Commit();
        if (result != static_cast<std::size_t>(-1))
            continue;
        if (error == E2BIG) {
            out.Grow();
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut short at the end.
        if (skip == nullptr)
            return std::nullopt;
        out.Append('?');
        const std::size_t n = std::min(skip(std::string_view(inPtr, inLeft)), inLeft);
        inPtr += n;
        inLeft -= n;
    }
    // Return a stateful encoding to its initial shift state.
    for (;;) {
        char** outPtr = out.next();
        const std::size_t result = iconv(cd.get(), nullptr, nullptr, outPtr, out.left());
        const int error = errno;
        out.Commit();
        if (result != static_cast<std::size_t>(-1) || error != E2BIG)
            break;
        out.Grow();
    }
    return out.Take();
}

bool NamesUtf8(const std::string& name) {
    std::string key;
    for (unsigned char c : name) {
        if (c != '-' && c != '_')
            key += static_cast<char>(std::toupper(c));
    }
    return key == "UTF8";
}

// A host code page must be one iconv knows in both directions and must leave ASCII as it is:
// the C interface passes NUL-terminated text, and pure ASCII text is never converted.
// Suffixes such as "//IGNORE" are refused because they would drop characters silently.
bool IsUsableCharset(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    std::string ascii;
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    const auto toHost = Iconv(name, kUtf8, ascii);
    const auto fromHost = Iconv(kUtf8, name, ascii);
    return toHost == ascii && fromHost == ascii;
}

std::shared_ptr<const CodePage> ReadCodePage() {
    std::string name;
    const auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    if (key && key->ReadString(kCodePageValue, name))
        name = std::string(Trim(name));
    if (name.empty() || NamesUtf8(name) || !IsUsableCharset(name)) {
        return std::make_shared<const CodePage>(CodePage{kUtf8, true});
    }
    return std::make_shared<const CodePage>(CodePage{name, false});
}

// The registry is read without holding our lock, so a registry that converts text itself
// cannot deadlock here; when two threads race, the first result stays.
std::shared_ptr<const CodePage> CurrentCodePage() {
    {
        std::lock_guard lock(Slot().mutex);
        if (Slot().page)
            return Slot().page;
    }
    auto page = ReadCodePage();
    std::lock_guard lock(Slot().mutex);
    if (!Slot().page)
        Slot().page = std::move(page);
    return Slot().page;
}

}  // namespace

std::optional<std::string> HostToInternal(std::string_view host) {
    if (IsAscii(host))
        return std::string(host);
    const auto page = CurrentCodePage();
    if (page->utf8) {
        if (!IsValidUtf8(host))
            return std::nullopt;
        return std::string(host);
    }
    return Iconv(kUtf8, page->name, host);
}

std::string InternalToHost(std::string_view internal) {
    if (IsAscii(internal))
        return std::string(internal);
    const auto page = CurrentCodePage();
    if (page->utf8)
        return std::string(internal);
    return Iconv(page->name, kUtf8, internal, SkipUtf8Char).value_or(std::string(internal));
}

std::string HostCodePage() {
    return CurrentCodePage()->name;
}

void ReloadHostCodePage() {
    auto page = ReadCodePage();
    std::lock_guard lock(Slot().mutex);
    Slot().page = std::move(page);
}

}  // namespace revovu
