// The About box of the Qt backend, as a double click on the tray icon opens it: the product's
// icon, the sentence naming the product, the maker's line with the web address, and OK.
#include <QLabel>
#include <QPixmap>

#include "qt_fixture.h"
#include "ui/about_box.h"
#include "ui/qt/product_icon.h"
#include "ui/tray_window.h"

namespace revovu::test {
namespace {

using namespace qt;

class AboutBoxQt : public QtDialogTest {};

TEST_F(AboutBoxQt, ADoubleClickOnTheIconShowsTheProductAndItsMaker) {
    // The tray's thread waits in the box, so it is another than the test's.
    auto shown = Elsewhere([this] {
        ui::TrayWindow tray(component_);
        tray.icon().onEvent(ui::kLeftButtonDoubleClick);
        return ProcessMessages(std::chrono::seconds(5));
    });
    QWidget* box = AwaitWindow("About Parvela GSM/PCS");
    ASSERT_NE(box, nullptr);
    auto* icon = Find<QLabel>(box, "icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(OnGui([=] {
        const QPixmap shown = icon->pixmap();
        return !shown.isNull() &&
               shown.toImage() == ui::qt::ProductIcon().pixmap(shown.size()).toImage();
    })) << "the product's icon";
    auto* product = Find<QLabel>(box, "product");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(FromQt(OnGui([=] { return product->text(); })).rfind("Parvela GSM/PCS: ", 0), 0u);
    auto* maker = Find<QLabel>(box, "maker");
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(FromQt(OnGui([=] { return maker->text(); })),
              "Ostrevan Software Engineering, " + ui::VendorWebAddress());
    Click(box, "ok");
    EXPECT_EQ(AwaitResult(shown), 1) << "the double click, and nothing after the box";
}

}  // namespace
}  // namespace revovu::test
