/*
 * Writes the registry entries through which COM finds a type library and marshals its interfaces.
 * RegisterTypeLibrary first writes the library's version key with its flags, help folder and
 * module path, then calls RegisterInterface for the interfaces among its types. Every write goes
 * through WriteKey, and the first refusal stops the rest; entries written before it stay in place.
 */
#include "control/com/type_library_registration.h"

#include <cstdio>
#include <filesystem>

#include "control/com/guid_text.h"
#include "platform/registry.h"

namespace revovu::com {
namespace {

// The proxy classes of the system's automation marshaller: dual interfaces and
// dispatch-only interfaces are marshalled through their type information.
constexpr const char* kDualMarshaller = "{00020424-0000-0000-C000-000000000046}";
constexpr const char* kDispatchMarshaller = "{00020420-0000-0000-C000-000000000046}";

bool WriteKey(const std::string& path,
              std::initializer_list<std::pair<const char*, std::string>> values) {
    auto key = reg::Key::Create(reg::Root::ClassesRoot, path);
    if (!key) {
        return false;
    }
    for (const auto& [name, text] : values) {
        if (!key->WriteString(name, text)) {
            return false;
        }
    }
    return true;
}

// Names the library's key and fills the Version value of its interfaces, so the two agree.
// Versions 1 and 0 give "1.0".
std::string VersionText(const LibraryData& library) {
    return std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
}

bool RegisterInterface(const LibraryData& library, const TypeData& type) {
    const std::string path = "Interface\\" + GuidText(type.guid);
    // A dual interface gets the first marshaller and any other the dispatch one, the same for both
    // ProxyStubClsid keys.
    const bool dual = (type.flags & TYPEFLAG_FDUAL) != 0;
    const std::string marshaller = dual ? kDualMarshaller : kDispatchMarshaller;
    return WriteKey(path, {{"", type.name}}) &&
           WriteKey(path + "\\ProxyStubClsid", {{"", marshaller}}) &&
           WriteKey(path + "\\ProxyStubClsid32", {{"", marshaller}}) &&
           WriteKey(path + "\\TypeLib",
                    {{"", GuidText(library.guid)}, {"Version", VersionText(library)}});
}

// The locale's subkey is its identifier in hexadecimal ("409" for 1033).
std::string LocaleText(const LibraryData& library) {
    // Room for the eight hexadecimal digits of a 32-bit identifier and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(library.lcid));
    return text;
}

}  // namespace

bool RegisterTypeLibrary(const LibraryData& library, const std::string& modulePath) {
    const std::string version = "TypeLib\\" + GuidText(library.guid) + "\\" + VersionText(library);
    // Follows the pointer size of this build, so a 32-bit and a 64-bit module can each have a
    // subkey under the same locale.
    const char* platform = sizeof(void*) == 8 ? "win64" : "win32";
    const std::string folder = std::filesystem::path(modulePath).parent_path().string();
    bool written =
        WriteKey(version, {{"", library.help}}) && WriteKey(version + "\\FLAGS", {{"", "0"}}) &&
        WriteKey(version + "\\HELPDIR", {{"", folder}}) &&
        WriteKey(version + "\\" + LocaleText(library) + "\\" + platform, {{"", modulePath}});
    for (const TypeData* type : library.types) {
        // Other kinds, such as the control's class, get no Interface entry. After a failed write
        // the remaining types are passed over.
        if (written && (type->kind == TKIND_DISPATCH || type->kind == TKIND_INTERFACE)) {
            written = RegisterInterface(library, *type);
        }
    }
    return written;
}

}  // namespace revovu::com
