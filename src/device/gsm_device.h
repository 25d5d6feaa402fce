// The AT command side of one GSM phone or modem: identification, initialisation and PIN,
// signal and operator, the service centre, the SMS commands of GSM 07.05, phonebook and
// character sets of GSM 07.07, and the indications the device pushes ("+CMT:", "+CDS:",
// "+CMTI:", "+CDSI:").
//
// Every operation is one or more transactions on the channel (Write, then Read). A device does
// not serialise them: callers run one transaction per port at a time (the port list lock).
// OnReceive runs on the reader thread, concurrently with a transaction.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "device/delivery_report.h"
#include "device/serial_port.h"
#include "device/stored_message.h"
#include "device/submit_form.h"
#include "pdu/gsm_text.h"
#include "platform/timing.h"

namespace revovu {

class CPduCodec;
namespace at {
struct TextHeaderFields;
}

// PIN states answered by GetPinState.
inline constexpr int kPinUnknown = -1;
inline constexpr int kPinReady = 1;
inline constexpr int kPinSimPin = 2;
inline constexpr int kPinSimPuk = 3;
inline constexpr int kPinPhoneSimPin = 4;
inline constexpr int kPinPhoneSimPuk = 5;

// Message formats of AT+CMGF; kFormatAutomatic asks SetMessageFormat to try text, then PDU.
inline constexpr int32_t kFormatAutomatic = -1;
inline constexpr int32_t kFormatPdu = 0;
inline constexpr int32_t kFormatText = 1;

// The model lists under "\Modem Configs" that ApplyModelQuirks consults.
inline constexpr int kModelsPduNoSmsc = 1;    // "Models PDU No SMSC"
inline constexpr int kModelsCpinNoQuote = 2;  // "Models CPIN No Quote"

// The error value of a message refused before it reached the device: its number, service
// centre or text cannot go in the device's message format, and is never altered to fit.
inline constexpr int32_t kSendRefused = -2;

// GSM 03.40 9.2.3.5: the status-report request bit of an SMS-SUBMIT's first octet, which text
// mode sets through AT+CSMP.
inline constexpr int32_t kStatusReportRequestBit = 0x20;

// The most places a phonebook may claim: every search and listing reads place after place, so a
// device that names a range of millions would keep its port busy for hours.
inline constexpr int64_t kMaxPhonebookPlaces = 10000;

// One place of a phonebook as "AT+CPBR=" read it.
struct PhonebookEntry {
    int32_t index = 0;
    std::string number;
    std::string text;
};

// Called on the reader thread for every "+CMT:" indication; the record is valid during the
// call only. It must not start a transaction on the same port and wait for it.
using NewMessageCallback = std::function<void(const StoredMessage&)>;
// Called on the reader thread for every "+CDS:" delivery report the device pushes, under the
// same rules.
using DeliveryReportCallback = std::function<void(const DeliveryReport&)>;
// Called on the reader thread for every "+CMTI:" and "+CDSI:": the device has stored a message
// or a delivery report, which a listing will find.
using StoreNoticeCallback = std::function<void()>;

class CGsmDevice : public CSerialPort {
  public:
    CGsmDevice() = default;
    explicit CGsmDevice(std::string_view portName);
    ~CGsmDevice() override;

    // Identification, initialisation and PIN. Results are 1/0 unless stated.
    int Probe();
    std::string GetManufacturer();  // empty on failure
    std::string GetModel();         // empty on failure
    std::string GetRevision();      // AT+CGMR; empty on failure
    std::string GetSerialNumber();  // AT+CGSN, the IMEI; empty on failure
    std::string GetSubscriberId();  // AT+CIMI, the SIM's IMSI once it is unlocked; empty on failure
    int GetPinState();              // one of the kPin codes
    int EnterPin(std::string_view pin);
    int EnterPuk(std::string_view puk, std::string_view newPin);
    int ChangePin(std::string_view oldPin, std::string_view newPin);
    int32_t GetSignalQuality();  // 0 to 31, 99 not detectable, -1 on failure
    int HasSignal();
    std::string GetOperator();  // empty on failure
    int SetSMSC(std::string_view number);
    std::string GetSMSC();  // empty on failure; on success the device SMSC
    int SetDefaultSMSC(std::string_view number);
    std::string GetDefaultSMSC() const;
    int SetMessageFormat(int32_t format);  // kFormatAutomatic, kFormatPdu or kFormatText
    int32_t GetMessageFormat();            // 0, 1 or -1
    int SendInitString(std::string_view line);
    int SendInitStrings();
    int ApplyModelQuirks();
    int Initialize();

    // SMS commands.
    // The out values, where given, are -1 unless the device answered with a reference (sent)
    // or a "+CMS ERROR:" code (refused, to the command or to the message); the error value is
    // kSendRefused when nothing was sent.
    int SendMessage(std::string_view number, std::string_view text, int32_t* reference = nullptr,
                    int32_t* errorCode = nullptr, const SubmitForm& form = {});
    int DeleteMessage(int32_t index);
    int32_t GetStoreSize();  // places of the first store, -1 on failure
    int ListMessages();      // records in the message list afterwards; asks the size first
    // The store size the last ListMessages read before listing (-1 when it could not).
    int32_t ListedStoreSize() const { return listedStoreSize_; }
    const StoredMessage* FindStoredMessage(int32_t index) const;  // null when not listed
    int SetNewMessageCallback(NewMessageCallback callback);       // always 1
    // With either set, Initialize asks the device for the indications it offers (AT+CNMI):
    // "+CMTI:" for stored messages, delivery reports pushed ("+CDS:") or stored ("+CDSI:").
    void SetDeliveryReportCallback(DeliveryReportCallback callback);
    void SetStoreNoticeCallback(StoreNoticeCallback callback);
    // The delivery reports the last ListMessages found in the store, kept apart from the
    // messages: in store order, each with its index. Taken once: the list is empty afterwards.
    std::vector<DeliveryReport> TakeReportList() { return std::exchange(reportList_, {}); }

    // Phonebook and character sets. Lists are items each followed by "|".
    int GetPhonebookStorages(std::string& list);  // count, or -1 with the list untouched
    int SetPhonebookStorage(std::string_view name);
    std::string GetPhonebookStorage();  // empty on failure
    int GetPhonebookInfo(int32_t* firstIndex = nullptr, int32_t* lastIndex = nullptr,
                         int32_t* numberLength = nullptr, int32_t* textLength = nullptr);
    int ReadPhonebookEntry(int32_t index);  // 1 if an entry was read into the cache
    const PhonebookEntry* FindPhonebookEntry(int32_t index) const;  // null when not cached
    int WritePhonebookEntry(std::string_view number, std::string_view text, int32_t index);
    int DeletePhonebookEntry(int32_t index);
    int32_t FindFreePhonebookIndex();            // -1 when every place is taken
    int GetCharacterSets(std::string& list);     // count, or -1 with the list untouched
    int SetCharacterSet(std::string_view name);  // on success the device character set
    std::string GetCharacterSet();  // empty on failure; on success the device character set

    // True when one of the list's items (each followed by "|") occurs in the model text; an
    // empty item matches every model.
    static int IsModelInList(std::string_view model, std::string_view list);

    // Fields, as the port object loads and shows them.
    std::string GetOwnNumber() const;
    void SetOwnNumber(std::string number);
    void StoreDefaultSMSC(std::string number);  // no command; the registry value
    std::string GetDeviceSMSC() const { return deviceSmsc_; }
    std::string DeviceCharacterSet() const;
    int32_t CurrentMessageFormat() const { return messageFormat_; }
    int32_t QuotePin() const { return quotePin_; }
    int32_t SmscInPdu() const { return smscInPdu_; }
    const std::vector<StoredMessage>& MessageList() const { return messageList_; }
    const std::vector<PhonebookEntry>& PhonebookCache() const { return phonebookCache_; }

  protected:
    // Handles "+CMT:" indications; also writes the channel's "ReadBlock" log line.
    void OnReceive(std::string chunk) override;

    // What the port object owns: its model lists (kModelsPduNoSmsc, kModelsCpinNoQuote), its
    // init text (command lines separated by CR LF) and its state word. A bare device has no
    // lists, no init text and no state.
    virtual std::string ModelList(int which);
    virtual std::string InitText() const;
    // Ready: the error flag is cleared and the ready flag set. Not ready: the error flag is set.
    virtual void MarkPortState(bool ready);

    void RecordCharacterSet(std::string name);

    // One transaction: Write, then Read until the expected text or a final result. Without a
    // time-out the common command time-out ("Command Timeout", 5000 ms) applies. Every command
    // and message goes through the last form, but the prompted send's command, which goes
    // through Prompt; so a device played without a line (the fuzzers) answers there.
    std::string Transact(std::string_view command);
    std::string Transact(std::string_view command, const TimingConstant& timeout,
                         std::string_view expected = {});
    virtual std::string Transact(std::string_view command, const ReadTime& time,
                                 const ResponseRule& rule);
    // The send command, a moment for the device, then its prompt or whatever came instead.
    virtual std::string Prompt(std::string_view command);
    // A transaction whose response must contain "OK\r".
    bool TransactOk(std::string_view command);
    bool TransactOk(std::string_view command, const TimingConstant& timeout);

    int32_t phonebookFirstIndex_ = 0;  // limits of the last "AT+CPBR=?"
    int32_t phonebookLastIndex_ = 0;
    int32_t phonebookNumberLength_ = 0;
    int32_t phonebookTextLength_ = 0;
    std::vector<PhonebookEntry> phonebookCache_;  // one per index, in the order first read

  private:
    bool AcceptsDestination(std::string_view number) const;
    bool AcceptsServiceCentre(std::string_view number) const;
    bool NamesCentreInPdu() const;
    bool AcceptsMessageText(std::string_view text) const;
    void ChooseServiceCentre(std::string_view number);
    std::string ServiceCentreField() const;
    int SendPrompted(std::string_view parameter, std::string_view body, int32_t* reference,
                     int32_t* errorCode);
    // Text mode: the text in the device's character set, or in UCS2 where that set cannot
    // carry it or the message goes out in UCS2.
    int SendTextMessage(std::string_view number, std::string_view text, pdu::TextCoding coding,
                        int32_t* reference, int32_t* errorCode);
    int SendTextWithReport(std::string_view number, std::string_view text, const SubmitForm& form,
                           int32_t* reference, int32_t* errorCode);
    int SendInUcs2(std::string_view parameter, std::string_view text, pdu::TextCoding coding,
                   int32_t* reference, int32_t* errorCode);
    // AT+CSMP with these bits set in the first octet and the data coding given (empty: the
    // device's own), the other text-mode parameters kept; the values to put back afterwards,
    // nothing when the device refused.
    std::optional<std::string> SwitchTextParameters(int32_t firstOctetBits,
                                                    std::string_view dataCoding = {});
    // The UTF-8 text of a message's text field in the device's character set; nothing when it
    // does not read there.
    std::optional<std::string> TextFromDevice(std::string_view field) const;

    // Both take the time the store's size allows (see ListMessages).
    void ListTextMessages(const ReadTime& time);
    void ListPduMessages(const ReadTime& time);
    StoredMessage NewRecord() const;
    void KeepReport(std::optional<DeliveryReport> report, int32_t index, int32_t status);
    // A record of the fields a decoded PDU gives, index and status left to the caller.
    StoredMessage DecodedRecord(const CPduCodec& codec) const;
    // The time stamp of a text-mode header, or the time of reading where none can be read.
    void SetTextTimeStamp(StoredMessage& message, std::optional<std::string_view> timeStamp) const;

    // AT+CNMI with what "AT+CNMI=?" offers; nothing when it offers nothing of use.
    void AskForIndications();
    bool WantsIndications() const;

    void TakeIndications();
    bool TakeIndication();
    bool TakeMessageIndication();
    bool TakeReportIndication();
    bool TakeStoreNotice();
    void DropOldestIndication();
    // Nothing when the PDU is no status report or does not decode.
    std::optional<DeliveryReport> DecodedReport(std::string_view pdu) const;
    // The report fields of a decoded SMS-STATUS-REPORT; index and stat left to the caller.
    DeliveryReport ReportOf(const CPduCodec& codec) const;
    // Nothing when the text does not read in the device's character set.
    std::optional<StoredMessage> PushedTextMessage(const at::TextHeaderFields& fields,
                                                   std::string_view text) const;
    // Nothing when the PDU does not decode.
    std::optional<StoredMessage> PushedPduMessage(std::string_view pdu) const;
    void DeliverIndication(const StoredMessage& message);

    // ReadPhonebookEntry in the character set the device has now.
    int ReadPhonebookPlace(int32_t index);

    int32_t quotePin_ = 1;
    std::atomic<int32_t> smscInPdu_{1};  // also read on the reader thread
    int32_t messageFormat_ = kFormatText;
    std::string unsolicitedBuffer_;  // reader thread only; kReceiveBufferLimit at the most
    std::string defaultSmsc_;
    std::string deviceSmsc_;
    bool smscOnlyNamed_ = false;  // deviceSmsc_ was named in PDUs, never set in the device
    std::vector<StoredMessage> messageList_;
    std::vector<DeliveryReport> reportList_;
    int32_t listedStoreSize_ = -1;

    // Read on the reader thread while a transaction may change them.
    mutable std::mutex sharedMutex_;
    std::string ownNumber_;
    std::string characterSet_;
    NewMessageCallback newMessageCallback_;
    DeliveryReportCallback deliveryReportCallback_;
    StoreNoticeCallback storeNoticeCallback_;
};

}  // namespace revovu
