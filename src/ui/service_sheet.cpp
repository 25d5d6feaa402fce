/*
 * Edits one service profile through three pages that all refer to the same CService, which must
 * outlive the sheet. On opening, each page copies its fields from the profile into its controls;
 * on apply it copies them back, and each field belongs to one page only. The General and Messaging
 * pages can refuse an apply, and they do so before they have written anything. The General page
 * also reads the component's ports for its choices and its service list, under the shared lock, to
 * find out whether a name is taken.
 */
#include "ui/service_sheet.h"

#include <limits>
#include <mutex>
#include <shared_mutex>

#include "core/component.h"
#include "platform/name_list.h"
#include "platform/string_table.h"
#include "services/service.h"
#include "services/service_key.h"
#include "telephony/country_list.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

// Bounds the loop below even if the port list gives no empty name within the first 100 positions.
constexpr size_t kMostPortChoices = 100;

// Asks for names by position until an empty one marks the end. With two ports, positions 0 and 1
// give names, position 2 gives an empty one, and two names are returned.
std::vector<std::string> PortChoices(CComponent& component) {
    std::vector<std::string> names;
    for (size_t position = 0; position < kMostPortChoices; ++position) {
        std::string name = component.ports().PortNameAt(position);
        if (name.empty()) {
            break;
        }
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace

// The digits are joined wherever they stand, so "1-2" gives 12, and a text without digits gives an
// empty string. The plain range comparison also skips the bytes of non-ASCII letters, whatever the
// sign of char.
std::string DigitsOf(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    return digits;
}

ServiceGeneralPage::ServiceGeneralPage(CComponent& component, CService& service)
    : Page(LoadString(kGeneralTitle)), component_(component), service_(service) {
    Add(TextControl("description", ""));
    Add(EditControl("name", LoadString(kServiceNameLabel), kServiceNameChars));
    Add(ComboBoxControl("port", LoadString(kPortLabel), kServiceFieldChars));
    Add(EditControl("smsc", LoadString(kSmscLabel), kServiceFieldChars));
    Add(ComboBoxControl("countryCode", LoadString(kCountryCodeLabel), kServiceFieldChars));
    Add(NumberControl("prefix", LoadString(kPrefixLabel), kServiceFieldChars, std::nullopt));
    // The upper bound is 20, so an accepted value fits the int32_t that OnApply casts it to.
    Add(NumberControl("resendAttempts", LoadString(kResendAttemptsLabel), 0,
                      NumberRange{0, kMostResendAttempts}));
}

void ServiceGeneralPage::OnOpen() {
    SetItems("port", PortChoices(component_));
    // The first port is the preset. It stays only when the profile has no port of its own, because
    // a stored one replaces it further down.
    Select("port", 0);
    SetItems("countryCode", SplitNameList(telephony::CountryListText()));
    // Remembers the name the profile had on opening, since OnApply needs it next to the typed name
    // when it asks whether that name is taken. Without it, a service saved under its unchanged
    // name could not be told from a duplicate.
    openingName_ = service_.name;
    // An empty name is the mark of a new service; there is no separate flag for it.
    SetText("description", LoadString(service_.name.empty() ? kNewServiceText : kEditServiceText));
    SetText("name", service_.name);
    if (!service_.port.empty()) {
        ShowComboText("port", service_.port);
    }
    SetText("smsc", service_.smsc);
    ShowComboText("countryCode", service_.countryCode);
    SetText("prefix", service_.prefix);
    SetText("resendAttempts", std::to_string(service_.resendAttempts));
}

// All checks come before the first assignment, so a refused apply leaves the profile as it was.
// The name is tested for being empty, then for its characters, and only then against the service
// list, which needs the lock.
bool ServiceGeneralPage::OnApply() {
    const std::string name = Text("name");
    if (name.empty()) {
        return RefuseName(kServiceNameMissing);
    }
    if (!IsStorableServiceName(name)) {
        return RefuseName(kServiceNameCharacters);
    }
    bool taken = false;
    {
        // The lock covers the lookup alone. It is released before RefuseName shows its message, so
        // that a message waiting for an answer does not hold up a thread that wants to change the
        // services.
        std::shared_lock lock(component_.servicesLock());
        taken = component_.services().IsNameTaken(name, openingName_);
    }
    if (taken) {
        return RefuseName(kServiceNameExists);
    }
    const std::optional<int64_t> attempts = Number("resendAttempts");
    if (!attempts) {
        return false;
    }
    service_.name = name;
    service_.port = Text("port");
    service_.smsc = Text("smsc");
    // Only the digits are kept, so choosing a country from the list and typing its code store the
    // same value.
    service_.countryCode = DigitsOf(Text("countryCode"));
    // Taken as text and not through Number, so leading zeros are not lost in a conversion.
    service_.prefix = Text("prefix");
    service_.resendAttempts = static_cast<int32_t>(*attempts);
    return true;
}

// The page is activated first because the sheet may be applied while another page is in front. The
// focus is set after the message has been answered. The result is false in every case, so OnApply
// can return the call directly.
bool ServiceGeneralPage::RefuseName(unsigned message) {
    form().Activate(*this);
    Message(LoadString(message), Buttons::Ok, Icon::Warning, LoadString(kSettingsCaption));
    SetFocus("name");
    return false;
}

ServiceSplittingPage::ServiceSplittingPage(CService& service)
    : Page(LoadString(kSplittingColumn)), service_(service) {
    Add(TextControl("intro", LoadString(kSplittingIntro)));
    Add(CheckBoxControl("splitting", LoadString(kSplittingLabel)));
    Add(CheckBoxControl("optimize", LoadString(kOptimizeLabel)));
    Add(CheckBoxControl("enumerate", LoadString(kEnumerateLabel)));
    Add(CheckBoxControl("nbs", LoadString(kNbsLabel)));
    Add(CheckBoxControl("concatenate", LoadString(kConcatenateLabel)));
}

// The boxes must be set before EnableKinds runs, because it reads the ticks from the controls and
// not from the profile.
void ServiceSplittingPage::OnOpen() {
    SetChecked("splitting", service_.splitting);
    SetChecked("optimize", service_.optimizeSplitting);
    SetChecked("enumerate", service_.enumerateSplitting);
    SetChecked("nbs", service_.nbsSplitting);
    SetChecked("concatenate", service_.concatenate);
    EnableKinds();
}

// Ticking concatenation clears the two kinds that EnableKinds then disables; otherwise they would
// stay ticked but out of reach, and OnApply would store them. Unticking it enables them again but
// does not bring the old ticks back. Unticking splitting clears nothing, so its kinds keep their
// ticks.
void ServiceSplittingPage::OnChanged(const std::string& id) {
    if (id == "concatenate" && Checked("concatenate")) {
        SetChecked("enumerate", false);
        SetChecked("nbs", false);
    }
    if (id == "splitting" || id == "concatenate") {
        EnableKinds();
    } else if (id == "nbs") {
        SetModified(true);
    }
}

// Concatenated parts are numbered by the receiving phone: no "k/n " and no socket header.
void ServiceSplittingPage::EnableKinds() {
    // With splitting and concatenation both ticked, "optimize" and "concatenate" are enabled while
    // "enumerate" and "nbs" are not. With splitting unticked, all four are disabled.
    const bool splitting = Checked("splitting");
    const bool numbered = splitting && !Checked("concatenate");
    Enable("optimize", splitting);
    Enable("concatenate", splitting);
    Enable("enumerate", numbered);
    Enable("nbs", numbered);
}

// Disabled boxes are stored as well, so the chosen kinds survive while splitting is off. Code that
// reads the profile has to look at splitting first, as SplittingText does.
bool ServiceSplittingPage::OnApply() {
    service_.splitting = Checked("splitting");
    service_.optimizeSplitting = Checked("optimize");
    service_.enumerateSplitting = Checked("enumerate");
    service_.nbsSplitting = Checked("nbs");
    service_.concatenate = Checked("concatenate");
    return true;
}

ServiceMessagingPage::ServiceMessagingPage(CService& service)
    : Page(LoadString(kMessagingTitle)), service_(service) {
    Add(TextControl("intro", LoadString(kMessagingIntro)));
    Add(EditControl("addBefore", LoadString(kAddBeforeLabel), kAddBeforeChars));
    Add(CheckBoxControl("notificationOnly", LoadString(kNotificationOnlyLabel)));
    // The upper bound is the largest int32_t, which keeps the cast in OnApply from losing digits.
    Add(NumberControl("defaultOptions", LoadString(kDefaultOptionLabel), 0,
                      NumberRange{0, std::numeric_limits<int32_t>::max()}));
}

void ServiceMessagingPage::OnOpen() {
    SetText("addBefore", service_.addBeforeMessage);
    SetChecked("notificationOnly", service_.useNotificationString);
    SetText("defaultOptions", std::to_string(service_.defaultOptions));
}

void ServiceMessagingPage::OnChanged(const std::string& id) {
    if (id == "defaultOptions") {
        SetModified(true);
    }
}

bool ServiceMessagingPage::OnApply() {
    // Read before anything is assigned, so a refused number leaves the text and the notification
    // choice in the profile unchanged as well.
    const std::optional<int64_t> options = Number("defaultOptions");
    if (!options) {
        return false;
    }
    service_.addBeforeMessage = Text("addBefore");
    service_.useNotificationString = Checked("notificationOnly");
    service_.defaultOptions = static_cast<int32_t>(*options);
    return true;
}

ServiceSheet::ServiceSheet(CComponent& component, CService& service)
    : Form(FormKind::PropertySheet, LoadString(kServiceSheetCaption), 0),
      general_(component, service),
      splitting_(service),
      messaging_(service) {
    // The pages are members, so they are already constructed here and exist as long as the sheet
    // does.
    AddPage(general_);
    AddPage(splitting_);
    AddPage(messaging_);
}

}  // namespace revovu::ui
