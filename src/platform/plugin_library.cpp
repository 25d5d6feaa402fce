#include "platform/plugin_library.h"

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <string>
#include <string_view>

namespace revovu {
namespace {

constexpr const char* kComponentLibrary = "librevovu.so.1";
// Unresolved names would fail at an arbitrary later call: resolve all at the open instead.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;

// The folder part of a path, with its last '/'; empty for a bare name.
std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The folder of the library or program that holds this code.
std::string FolderOfThisCode() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OpenPluginLibrary), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    return FolderOf(info.dli_fname);
}

// The folder of the component library when the process has it loaded: a program that holds
// this code itself (the revovu command) finds the library where the component is installed.
std::string FolderOfComponentLibrary() {
    void* library = dlopen(kComponentLibrary, RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return {};
    }
    link_map* map = nullptr;
    std::string folder;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr) {
        folder = FolderOf(map->l_name);
    }
    dlclose(library);
    return folder;
}

}  // namespace

void* OpenPluginLibrary(const char* fileName, const char* overrideVariable) {
    // Not taken from the environment of a set-user-ID program: it names code to run.
    const char* chosen = secure_getenv(overrideVariable);
    if (chosen != nullptr && *chosen != '\0') {
        return dlopen(chosen, kOpenFlags);
    }
    for (const std::string& folder : {FolderOfThisCode(), FolderOfComponentLibrary()}) {
        if (folder.empty()) {
            continue;
        }
        if (void* handle = dlopen((folder + fileName).c_str(), kOpenFlags)) {
            return handle;
        }
    }
    // The search path; a sanitizer's dlopen does not see the calling program's RUNPATH here.
    return dlopen(fileName, kOpenFlags);
}

}  // namespace revovu
