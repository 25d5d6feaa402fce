// Without a telephony provider the country-code list is empty and the service sheet works as
// ever: the field takes a typed code.
#include <gtest/gtest.h>

#include <memory>

#include "core/component.h"
#include "scripted_toolkit.h"
#include "services/service.h"
#include "temp_registry.h"
#include "ui/service_sheet.h"

namespace revovu {
namespace {

namespace act = test::act;

TEST(ServiceSheetWithoutProvider, TheCountryListIsEmptyAndTypedCodesAreTaken) {
    test::TempRegistry registry;
    auto toolkit = std::make_shared<test::ScriptedToolkit>();
    ui::SetToolkit(toolkit);
    CComponent component;
    CService service;
    toolkit->forms = {
        {[](ui::Form& form) { EXPECT_TRUE(form.activePage().Get("countryCode").items.empty()); },
         act::Type("name", "Office"), act::Type("countryCode", "+44"), act::Ok()}};
    ui::ServiceSheet sheet(component, service);
    EXPECT_EQ(ui::RunModal(sheet), ui::FormResult::Ok);
    EXPECT_EQ(service.countryCode, "44");
    ui::SetToolkit(nullptr);
}

}  // namespace
}  // namespace revovu
