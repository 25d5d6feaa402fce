// PVServiceGetNames, PVServiceGetProps and their PVI twins as a host that loads librevovu
// sees them: the component's service list, loaded when the library attached.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "service_api_checks.h"
#include "temp_registry.h"

namespace revovu::test {
namespace {

// Attaches the library with dlopen, finds the exported functions by name with dlsym, and puts both
// families through the shared checks. A test writes its registry content before constructing
// LoadedLibrary, because the profiles are read as the library attaches. The destructor releases
// the handle at the end of the test body, so the fixture can confirm in TearDown that the library
// has left the process and the next test will attach anew.
class LoadedLibrary {
  public:
    LoadedLibrary() : handle_(dlopen(REVOVU_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL)) {
        EXPECT_NE(handle_, nullptr) << dlerror();
    }
    ~LoadedLibrary() {
        if (handle_) {
            dlclose(handle_);
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // The prefix completes the export name, so "PVI" gives "PVIServiceGetNames". The pointer
    // itself is kept as the family label and must outlive the result.
    ServiceFunctions Family(const char* prefix) const {
        const std::string p = prefix;
        return {prefix, Symbol<decltype(ServiceFunctions::getNames)>(p + "ServiceGetNames"),
                Symbol<decltype(ServiceFunctions::getProps)>(p + "ServiceGetProps")};
    }

    template <typename Function>
    Function Symbol(const std::string& name) const {
        auto function = reinterpret_cast<Function>(dlsym(handle_, name.c_str()));
        // An ASSERT cannot be used in a function that returns a value, so a missing symbol is
        // reported here and the tests check the pointers before calling them.
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

  private:
    void* handle_;
};

bool LibraryIsLoaded() {
    // RTLD_NOLOAD gives a handle only when the library is already resident. That handle counts as
    // a reference, so it has to be closed or this query would itself keep the library in the
    // process.
    void* handle = dlopen(REVOVU_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    if (handle) {
        dlclose(handle);
    }
    return handle != nullptr;
}

class ServiceFunctionsWithComponent : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(LibraryIsLoaded()); }
    void TearDown() override { EXPECT_FALSE(LibraryIsLoaded()) << "each test attaches anew"; }
    TempRegistry registry_;
};

TEST_F(ServiceFunctionsWithComponent, NamesAndPropertiesOfTheLoadedProfiles) {
    WriteServiceProfiles();
    LoadedLibrary library;
    ASSERT_TRUE(library.loaded());
    for (const char* family : {"PV", "PVI"}) {
        const ServiceFunctions f = library.Family(family);
        ASSERT_TRUE(f.getNames && f.getProps);
        ExpectNames(f, ProfilesNamesText(), 2);
        ExpectPropertiesStatusCodes(f);
    }
}

TEST_F(ServiceFunctionsWithComponent, AnEmptyRegistryGivesNoNames) {
    LoadedLibrary library;
    ASSERT_TRUE(library.loaded());
    for (const char* family : {"PV", "PVI"}) {
        const ServiceFunctions f = library.Family(family);
        ASSERT_TRUE(f.getNames && f.getProps);
        ExpectNames(f, "", 0);
        // Neither start value is 0, so the zeros expected below prove that the call wrote both.
        int32_t type = 9, size = 64;
        char buffer[64];
        EXPECT_EQ(f.getProps("Office", &type, buffer, &size), -1);
        EXPECT_EQ(type, 0);
        EXPECT_EQ(size, 0);
    }
}

// Last in this file: once the component was started the library stays in the process after
// dlclose (the thread that started it keeps thread-local state of the library).
TEST(ServiceFunctionsAcrossInitialisation, SameAnswersBeforeDuringAndAfter) {
    // A local registry instead of the fixture, whose TearDown would fail on the library that stays
    // resident here.
    TempRegistry registry;
    ASSERT_FALSE(LibraryIsLoaded());
    WriteServiceProfiles();
    LoadedLibrary library;
    ASSERT_TRUE(library.loaded());
    const ServiceFunctions f = library.Family("PV");
    auto syncInit = library.Symbol<int32_t (*)(int32_t)>("PVSyncInit");
    auto syncExit = library.Symbol<int32_t (*)(int32_t)>("PVSyncExit");
    ASSERT_TRUE(f.getNames && syncInit && syncExit);
    ExpectNames(f, ProfilesNamesText(), 2);
    ASSERT_EQ(syncInit(0), 0);
    ExpectNames(f, ProfilesNamesText(), 2);
    ASSERT_EQ(syncExit(0), 0);
    ExpectNames(f, ProfilesNamesText(), 2);
}

}  // namespace
}  // namespace revovu::test
