// The service sheet in Qt: edits and editable drop-downs take no more than their limits,
// digits-only fields drop other keys, a name refused keeps the sheet open, and OK hands the
// typed profile on.
#include <QComboBox>
#include <QLineEdit>

#include "qt_fixture.h"
#include "services/service.h"
#include "ui/service_sheet.h"

namespace revovu::test {
namespace {

using namespace qt;

using ServiceSheetQt = QtDialogTest;

TEST_F(ServiceSheetQt, FieldsTakeTheirLimitsAndOkHandsOnTheProfile) {
    component_.SyncInit();
    CService service;
    auto result = Elsewhere([&] {
        ui::ServiceSheet sheet(component_, service);
        return ui::RunModal(sheet);
    });
    QWidget* sheet = AwaitWindow("Service Properties");
    ASSERT_NE(sheet, nullptr);
    Click(sheet, "ok");
    QMessageBox* noName = AwaitMessageBox();
    ASSERT_NE(noName, nullptr);
    EXPECT_EQ(OnGui([=] { return FromQt(noName->text()); }),
              "You must enter a name for the service.");
    Click(noName, "ok");
    EXPECT_EQ(AwaitWindow("Service Properties"), sheet);

    Type(sheet, "name", "Office");
    Type(sheet, "countryCode", std::string(ui::kServiceFieldChars + 5, '4'));
    Type(sheet, "prefix", "1a7-1");
    auto* countryCode = Find<QComboBox>(sheet, "countryCode");
    EXPECT_EQ(OnGui([=] { return countryCode->currentText().size(); }),
              static_cast<qsizetype>(ui::kServiceFieldChars));
    EXPECT_EQ(OnGui([=] { return FromQt(sheet->findChild<QLineEdit*>("prefix")->text()); }), "171");
    Click(sheet, "ok");
    EXPECT_EQ(AwaitResult(result), ui::FormResult::Ok);
    EXPECT_EQ(service.name, "Office");
    EXPECT_EQ(service.countryCode, std::string(ui::kServiceFieldChars, '4'));
    EXPECT_EQ(service.prefix, "171");
}

}  // namespace
}  // namespace revovu::test
