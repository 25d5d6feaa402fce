// The string-table entries of the dialogs, and how they are filled in.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace revovu::ui {

// Entries the component shares with the dialogs.
inline constexpr unsigned kSettingsCaption = 1;  // "Settings"
// The numbers are the keys passed to LoadString, so changing one here needs the same change in the
// string table.
inline constexpr unsigned kNameColumn = 2;
inline constexpr unsigned kPortColumn = 3;
// Also the title of the service sheet's splitting page, so a new wording shows in both places.
inline constexpr unsigned kSplittingColumn = 4;
// In the splitting column, this stands for splitting that is neither optimized nor NBS.
inline constexpr unsigned kYes = 5;
inline constexpr unsigned kNo = 6;
// Takes the place of kYes in the splitting column when optimizeSplitting is set and nbsSplitting
// is not.
inline constexpr unsigned kOptimized = 7;
// Shown only where the confirmation rule has tell set, which the PUK dialog does.
inline constexpr unsigned kPinMismatch = 8;
inline constexpr unsigned kSmscColumn = 9;
inline constexpr unsigned kProductName = 100;
inline constexpr unsigned kUserDefined = 101;
inline constexpr unsigned kPortsPortColumn = 111;
inline constexpr unsigned kDeviceNotUsable = 112;
// The first of three refusals of a service name; kServiceNameCharacters and kServiceNameExists
// follow in that order.
inline constexpr unsigned kServiceNameMissing = 116;
inline constexpr unsigned kDevicesNotAdded = 117;
inline constexpr unsigned kServiceNameExists = 118;
// The description on the General page of the service sheet when the profile opens without a name;
// with a name it is kEditServiceText.
inline constexpr unsigned kNewServiceText = 120;
inline constexpr unsigned kServiceSheetCaption = 121;
inline constexpr unsigned kEditServiceText = 122;
inline constexpr unsigned kDevicePropertiesCaption = 123;
inline constexpr unsigned kSmscNotSet = 124;
inline constexpr unsigned kMenuConfiguration = 125;
inline constexpr unsigned kMenuAbout = 126;
inline constexpr unsigned kMenuInternet = 127;
inline constexpr unsigned kTrayTip = 128;
inline constexpr unsigned kCannotConnect = 129;
inline constexpr unsigned kLineSettingsNotSet = 130;
inline constexpr unsigned kStatusColumn = 137;
inline constexpr unsigned kStatusUnknown = 138;
inline constexpr unsigned kStatusOk = 139;
inline constexpr unsigned kPukPrompt = 142;
inline constexpr unsigned kStatusError = 143;
inline constexpr unsigned kWrongPin = 145;
inline constexpr unsigned kWrongPuk = 146;
// Shown in place of the service sheet when a service is to be added and there is no port.
inline constexpr unsigned kNoPortSpecified = 147;
inline constexpr unsigned kPinCheckError = 149;
inline constexpr unsigned kInitError = 150;
// Labels the PIN in the PIN dialog and the new PIN in the PUK dialog, so the wording has to suit
// both. The change PIN dialog has labels of its own.
inline constexpr unsigned kPinLabel = 151;
inline constexpr unsigned kContinueWithoutSignal = 152;
inline constexpr unsigned kWrongOldPin = 233;
// Shown after bringing up the ports returned 0, when both spoolers have been stopped and their
// boxes unticked.
inline constexpr unsigned kSpoolersNotStarted = 234;
// A yes-or-no question in which Yes keeps the person on the sheet. A rewording must keep that
// sense, or the answers would do the opposite of what they say.
inline constexpr unsigned kSpoolersInactive = 235;
// The value in the splitting column; the check box has its own text, kNbsLabel.
inline constexpr unsigned kNbs = 236;

// The dialogs' own texts.
inline constexpr unsigned kGeneralTitle = 1000;
inline constexpr unsigned kPortsTitle = 1001;
inline constexpr unsigned kServicesTitle = 1002;
inline constexpr unsigned kMessagesTitle = 1003;
inline constexpr unsigned kGeneralIntro = 1004;
inline constexpr unsigned kInboxActive = 1005;
inline constexpr unsigned kOutboxActive = 1006;
inline constexpr unsigned kIntervalLabel = 1007;
inline constexpr unsigned kSeconds = 1008;
inline constexpr unsigned kMinutes = 1009;
inline constexpr unsigned kIntervalNote = 1010;
inline constexpr unsigned kPortsIntro = 1011;
inline constexpr unsigned kPropertiesButton = 1012;
inline constexpr unsigned kAddButton = 1013;
inline constexpr unsigned kRemoveButton = 1014;
inline constexpr unsigned kDefaultServiceLabel = 1015;
inline constexpr unsigned kMessagesIntro = 1016;
inline constexpr unsigned kReplaceCrLfLabel = 1017;
inline constexpr unsigned kReplaceCrLfNote = 1018;
inline constexpr unsigned kComSettingsTitle = 1020;
inline constexpr unsigned kPortSettingsIntro = 1021;
inline constexpr unsigned kPortLabel = 1022;
inline constexpr unsigned kBaudRateLabel = 1023;
inline constexpr unsigned kDataBitsLabel = 1024;
inline constexpr unsigned kParityLabel = 1025;
inline constexpr unsigned kStopBitsLabel = 1026;
// The other four parities have no constants but take the numbers that follow: 1028 Odd, 1029 Even,
// 1030 Mark and 1031 Space. These must stay free, which is why the next constant is 1032.
inline constexpr unsigned kParityNone = 1027;  // then Odd, Even, Mark, Space
inline constexpr unsigned kPinPageTitle = 1032;
inline constexpr unsigned kPinPageIntro = 1033;
inline constexpr unsigned kQueryPinLabel = 1034;
inline constexpr unsigned kSavePinLabel = 1035;
inline constexpr unsigned kOwnNumberLabel = 1036;
inline constexpr unsigned kOwnNumberExample = 1037;
inline constexpr unsigned kInitTitle = 1038;
inline constexpr unsigned kInitIntro = 1039;
inline constexpr unsigned kModemLabel = 1040;
inline constexpr unsigned kInitCommandsLabel = 1041;
inline constexpr unsigned kAttachServicesIntro = 1042;
inline constexpr unsigned kDevicePropertiesIntro = 1043;
inline constexpr unsigned kManufacturerLabel = 1044;
inline constexpr unsigned kModelLabel = 1045;
inline constexpr unsigned kOperatorLabel = 1046;
inline constexpr unsigned kSignalLabel = 1047;
inline constexpr unsigned kDefaultSmscLabel = 1048;
inline constexpr unsigned kChangePinButton = 1049;
inline constexpr unsigned kComSettingsIntro = 1050;
// Serves as both the dialog's caption and the title of its single page, as do kPukCaption and
// kChangePinCaption.
inline constexpr unsigned kPinCaption = 1051;
// Shared by all three SIM dialogs through AddSaveBox.
inline constexpr unsigned kSaveLabel = 1052;
inline constexpr unsigned kPukCaption = 1053;
inline constexpr unsigned kPukLabel = 1054;
// Used by the PUK dialog and the change PIN dialog alike.
inline constexpr unsigned kConfirmationLabel = 1055;
// A line of text between the PUK and the new PIN, which separates the two codes in the PUK dialog.
inline constexpr unsigned kEnterNewPin = 1056;
inline constexpr unsigned kChangePinCaption = 1057;
inline constexpr unsigned kOldPinIntro = 1058;
inline constexpr unsigned kOldPinLabel = 1059;
inline constexpr unsigned kNewPinIntro = 1060;
inline constexpr unsigned kNewPinLabel = 1061;
inline constexpr unsigned kServiceNameLabel = 1062;
inline constexpr unsigned kSmscLabel = 1063;
inline constexpr unsigned kCountryCodeLabel = 1064;
inline constexpr unsigned kPrefixLabel = 1065;
inline constexpr unsigned kResendAttemptsLabel = 1066;
inline constexpr unsigned kSplittingIntro = 1067;
inline constexpr unsigned kSplittingLabel = 1068;
inline constexpr unsigned kOptimizeLabel = 1069;
inline constexpr unsigned kEnumerateLabel = 1070;
inline constexpr unsigned kNbsLabel = 1071;
inline constexpr unsigned kMessagingTitle = 1072;
inline constexpr unsigned kMessagingIntro = 1073;
inline constexpr unsigned kAddBeforeLabel = 1074;
inline constexpr unsigned kNotificationOnlyLabel = 1075;
inline constexpr unsigned kDefaultOptionLabel = 1076;
inline constexpr unsigned kConcatenateLabel = 1078;
// Formatted fills the two placeholders in order and takes text, so numbers have to be converted
// first. With one argument the second "%d" would remain visible.
inline constexpr unsigned kNumberRangeMessage = 1080;  // "%d", "%d"
inline constexpr unsigned kTooManyCharacters = 1081;   // "%d"
inline constexpr unsigned kWholeNumberMessage = 1082;
// The refusal for a name that is not empty but fails IsStorableServiceName.
inline constexpr unsigned kServiceNameCharacters = 1083;
inline constexpr unsigned kAboutCaption = 1090;
inline constexpr unsigned kOkButton = 1100;
inline constexpr unsigned kCancelButton = 1101;
inline constexpr unsigned kApplyButton = 1102;
inline constexpr unsigned kBackButton = 1103;
inline constexpr unsigned kNextButton = 1104;
inline constexpr unsigned kFinishButton = 1105;
inline constexpr unsigned kYesButton = 1106;
inline constexpr unsigned kNoButton = 1107;
// This and kAboutMaker have numbers in the range of the shared entries, a little above kNbs at
// 236. A new shared entry must therefore skip 240 and 241.
inline constexpr unsigned kAboutProduct = 240;
inline constexpr unsigned kAboutMaker = 241;
inline constexpr unsigned kMenuQuit = 1120;

// The entry with each "%s" or "%d" replaced by the next argument, taken as plain text.
std::string Formatted(unsigned id, std::initializer_list<std::string_view> arguments);

}  // namespace revovu::ui
