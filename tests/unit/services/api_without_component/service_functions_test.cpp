// Without a component object the service functions load the profiles from the registry for
// each call and give the same answers.
#include <gtest/gtest.h>

#include "revovu/revovu.h"
#include "service_api_checks.h"
#include "temp_registry.h"

namespace revovu::test {
namespace {

// Runs the shared checks on the linked functions of both families, in a process whose
// TheComponent() returns null. With no list kept between calls, a change to the registry must show
// in the very next answer, so one test queries before writing the profiles, after writing them and
// after deleting one.
const ServiceFunctions kFamilies[] = {
    {"PV", PVServiceGetNames, PVServiceGetProps},
    {"PVI", PVIServiceGetNames, PVIServiceGetProps},
};

class ServiceFunctionsWithoutComponent : public ::testing::Test {
  protected:
    TempRegistry registry_;
};

TEST_F(ServiceFunctionsWithoutComponent, NamesAndPropertiesComeFromTheRegistry) {
    WriteServiceProfiles();
    for (const ServiceFunctions& f : kFamilies) {
        ExpectNames(f, ProfilesNamesText(), 2);
        ExpectPropertiesStatusCodes(f);
    }
}

TEST_F(ServiceFunctionsWithoutComponent, EveryCallSeesTheRegistryOfTheMoment) {
    for (const ServiceFunctions& f : kFamilies) {
        ExpectNames(f, "", 0);
    }
    WriteServiceProfiles();
    for (const ServiceFunctions& f : kFamilies) {
        ExpectNames(f, ProfilesNamesText(), 2);
    }
    // This list is separate from the functions under test, so the registry is the one way its
    // deletion can reach them.
    CServiceList list;
    ASSERT_TRUE(list.LoadAll());
    ASSERT_TRUE(list.Delete("Office"));
    int32_t type = 9, size = 64;
    char buffer[64];
    EXPECT_EQ(PVServiceGetProps("Office", &type, buffer, &size), -1);
    EXPECT_EQ(size, 0);
}

}  // namespace
}  // namespace revovu::test
