/*
 * Fills the about page with an icon, the product and its maker, and sets up the notice form that
 * holds the content.
 */
#include "ui/about_box.h"

#include "platform/string_table.h"
#include "ui/strings.h"

namespace revovu::ui {

std::string VendorWebAddress() {
    return REVOVU_VENDOR_URL;
}

AboutPage::AboutPage() : Page(LoadString(kAboutCaption)) {
    Add(IconControl("icon", "revovu"));
    Add(TextControl("product", LoadString(kAboutProduct)));
    // The address is appended here, so the maker's string needs no placeholder.
    Add(TextControl("maker", LoadString(kAboutMaker) + ", " + VendorWebAddress()));
}

AboutBox::AboutBox() : Form(FormKind::Notice, LoadString(kAboutCaption), 0) {
    AddPage(content_);
}

}  // namespace revovu::ui
