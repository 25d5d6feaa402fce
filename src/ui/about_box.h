// The About box: the product's icon, what it is, and its maker with the web address.
#pragma once

#include <string>

#include "ui/form.h"
#include "ui/page.h"

namespace revovu::ui {

// The vendor's web address, a setting of the build.
std::string VendorWebAddress();

class AboutPage : public Page {
  public:
    AboutPage();
};

class AboutBox : public Form {
  public:
    AboutBox();

  private:
    AboutPage content_;
};

}  // namespace revovu::ui
