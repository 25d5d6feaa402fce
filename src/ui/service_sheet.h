// The service sheet: one service profile edited on three pages. The sheet only changes the
// profile it was given; the caller adds or modifies it in the service list after OK.
#pragma once

#include <string>

#include "ui/form.h"
#include "ui/page.h"

namespace revovu {
class CComponent;
class CService;
}  // namespace revovu

namespace revovu::ui {

inline constexpr size_t kServiceNameChars = 256;
inline constexpr size_t kServiceFieldChars = 100;
inline constexpr size_t kAddBeforeChars = 160;
inline constexpr int64_t kMostResendAttempts = 20;

class ServiceGeneralPage : public Page {
  public:
    ServiceGeneralPage(CComponent& component, CService& service);

  private:
    void OnOpen() override;
    bool OnApply() override;
    // Refuses with the message, the page in front and the name focused.
    bool RefuseName(unsigned message);

    CComponent& component_;
    CService& service_;
    std::string openingName_;
};

class ServiceSplittingPage : public Page {
  public:
    explicit ServiceSplittingPage(CService& service);

  private:
    void OnOpen() override;
    void OnChanged(const std::string& id) override;
    bool OnApply() override;
    // The three kinds of splitting are open only while splitting is ticked.
    void EnableKinds();

    CService& service_;
};

class ServiceMessagingPage : public Page {
  public:
    explicit ServiceMessagingPage(CService& service);

  private:
    void OnOpen() override;
    void OnChanged(const std::string& id) override;
    bool OnApply() override;

    CService& service_;
};

class ServiceSheet : public Form {
  public:
    ServiceSheet(CComponent& component, CService& service);

  private:
    ServiceGeneralPage general_;
    ServiceSplittingPage splitting_;
    ServiceMessagingPage messaging_;
};

// The decimal digits of a text, in order ("Germany (49)" and "+49" give 49).
std::string DigitsOf(std::string_view text);

}  // namespace revovu::ui
