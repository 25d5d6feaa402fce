// The simulated device: reads what the host writes byte by byte, as a modem's command
// interpreter does, and answers every command line like a GSM 07.05/07.07 device.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "at_command.h"
#include "charset.h"
#include "message_store.h"
#include "modem_output.h"
#include "output_queue.h"
#include "phonebook.h"
#include "recorder.h"
#include "response.h"
#include "sim_options.h"
#include "status_report.h"

namespace revovu::sim {

class Modem {
  public:
    Modem(const SimOptions& options, ModemOutput& output, Recorder& recorder);

    void Receive(std::string_view bytes);
    // True once the configured number of command lines has been answered.
    bool HangupDue() const;
    // A power cycle: the settings (the message format among them) go back to their defaults
    // and a SIM with a PIN locks again; the stores keep their messages. The configured
    // start-up lines follow.
    void Restart();
    // Plugged in again after the configured hang-up: restarted, and the hang-up is done.
    void Replugged();

    // Incoming messages. A "+CMT:" indication shows the text-mode fields when the message
    // has them, else the PDU form; a stored one is announced by "+CMTI:" when notify is set.
    void DeliverIndication(const StoredSms& sms);
    std::optional<int> DeliverToStore(StoredSms sms, std::optional<int> index, bool notify);
    // A status report from the network, routed by the <ds> of AT+CNMI (07.05 3.4.1): pushed
    // with "+CDS:" for 1, stored and announced with "+CDSI:" for 2, else stored unannounced.
    // The place it was stored in; nothing when pushed or when the store is full.
    std::optional<int> DeliverStatusReport(const StatusReport& report);
    // The reports the network sends for submissions that asked for one, once their time has
    // come (--report-delay after the submission).
    void DeliverDueReports(Clock::time_point now);
    std::optional<Clock::time_point> NextReportDue() const;

    MessageStore& smsStore(const std::string& name) { return stores_.at(name); }
    Phonebook& phonebook(const std::string& name) { return phonebooks_.at(name); }

  private:
    using Handler = Result (Modem::*)(const AtCommand&, Response&);
    enum class Access { Free, NeedsSim, NeedsSimSms };
    struct CommandEntry {
        Handler handler;
        Access access;
    };
    static const std::map<std::string, CommandEntry>& CommandTable();

    enum class PinState { Ready, SimPin, SimPuk, Blocked };
    enum class InputMode { Command, Body };
    struct PendingSubmit {
        bool pduMode = true;
        int length = 0;
        std::string destination;
        std::string body;
    };

    // Framing of command lines and of the message body after the prompt.
    void ReceiveCommandByte(char byte);
    void ReceiveBodyByte(char byte);
    void ExecuteLine(const std::string& line);
    Result Execute(const AtCommand& command, Response& response);
    Result CheckSimAccess(bool smsCommand) const;
    void FinishSubmit(bool cancelled);
    void SendPushed(std::string bytes);
    void ResetSettings();
    void AnnounceRestart();
    PinState LockedPinState() const;

    // General and identification (modem_general.cpp).
    Result OnEcho(const AtCommand& c, Response& r);
    Result OnVerbose(const AtCommand& c, Response& r);
    Result OnQuiet(const AtCommand& c, Response& r);
    Result OnReset(const AtCommand& c, Response& r);
    Result OnInformation(const AtCommand& c, Response& r);
    Result OnLineSetting(const AtCommand& c, Response& r);
    Result OnSRegister(const AtCommand& c, Response& r);
    Result OnManufacturer(const AtCommand& c, Response& r);
    Result OnModel(const AtCommand& c, Response& r);
    Result OnRevision(const AtCommand& c, Response& r);
    Result OnSerialNumber(const AtCommand& c, Response& r);
    Result OnImsi(const AtCommand& c, Response& r);
    Result OnErrorMode(const AtCommand& c, Response& r);
    Result OnCharset(const AtCommand& c, Response& r);
    Result OnFunctionality(const AtCommand& c, Response& r);
    Result IdentityAnswer(const AtCommand& c, Response& r, const char* name,
                          const std::string& value);
    // A setting of one number from 0 to high: "=?" shows the range, "?" the value, "=n" (no
    // n: 0) sets it.
    Result NumberSetting(const AtCommand& c, Response& r, const char* name, int& value, int high,
                         const std::string& range);

    // Network (modem_network.cpp).
    Result OnSignal(const AtCommand& c, Response& r);
    Result OnOperator(const AtCommand& c, Response& r);
    Result OnRegistration(const AtCommand& c, Response& r);
    Result OnOwnNumber(const AtCommand& c, Response& r);
    Result OnBattery(const AtCommand& c, Response& r);

    // SIM card (modem_pin.cpp).
    Result OnPin(const AtCommand& c, Response& r);
    Result OnChangePassword(const AtCommand& c, Response& r);
    Result EnterPin(const std::vector<Argument>& args);
    Result EnterPuk(const std::vector<Argument>& args);
    Result WrongPin();

    // SMS settings and sending (modem_sms.cpp).
    Result OnMessageFormat(const AtCommand& c, Response& r);
    Result OnServiceCentre(const AtCommand& c, Response& r);
    Result OnSend(const AtCommand& c, Response& r);
    Result OnNewMessageIndication(const AtCommand& c, Response& r);
    Result OnTextParameters(const AtCommand& c, Response& r);
    Result OnShowTextHeader(const AtCommand& c, Response& r);
    Result OnMessageService(const AtCommand& c, Response& r);
    Result SubmitResult(const PendingSubmit& submit, nlohmann::json& record);
    void LoopBack(const std::string& text);
    // The recipient when the submission asked for a status report.
    std::optional<std::string> ReportRecipient(const PendingSubmit& submit) const;

    // SMS stores (modem_sms_store.cpp).
    Result OnList(const AtCommand& c, Response& r);
    Result OnRead(const AtCommand& c, Response& r);
    Result OnDelete(const AtCommand& c, Response& r);
    Result OnPreferredStorage(const AtCommand& c, Response& r);
    bool ShowMessage(const char* prefix, int index, const StoredSms& sms, Response& r);
    std::string StorageCounts(const std::string& name);
    MessageStore& ReadStore() { return stores_.at(readStore_); }

    // Phonebook (modem_phonebook.cpp).
    Result OnPhonebookStorage(const AtCommand& c, Response& r);
    Result OnPhonebookRead(const AtCommand& c, Response& r);
    Result OnPhonebookWrite(const AtCommand& c, Response& r);
    Phonebook& CurrentPhonebook() { return phonebooks_.at(phonebookName_); }

    const SimOptions& options_;
    ModemOutput& output_;
    Recorder& recorder_;

    // Settings that ATZ and AT&F restore.
    ResultFormat format_;
    bool echo_ = true;
    int messageFormat_ = 0;
    Charset charset_ = Charset::Gsm;
    std::vector<int> newMessageIndication_;
    std::vector<int> textParameters_;
    int showTextHeader_ = 0;
    int operatorFormat_ = 0;
    int registrationMode_ = 0;
    std::map<int, int> sRegisters_;

    // SIM card.
    PinState pinState_ = PinState::Ready;
    std::string pin_;
    int pinTriesLeft_ = 3;
    int pukTriesLeft_ = 10;

    // Service centre and stores.
    std::string serviceCentre_;
    int serviceCentreType_ = 145;
    std::map<std::string, MessageStore> stores_;
    std::string readStore_ = "SM", writeStore_ = "SM", receiveStore_ = "SM";
    std::map<std::string, Phonebook> phonebooks_;
    std::string phonebookName_ = "SM";

    // Input state.
    InputMode mode_ = InputMode::Command;
    std::string line_;
    bool lineOverflow_ = false;
    PendingSubmit submit_;
    std::vector<std::string> heldPushes_;
    int commandLines_ = 0;
    bool hungUp_ = false;
    int submissions_ = 0;
    int nextReference_ = 0;
    struct PendingReport {
        Clock::time_point due;
        StatusReport report;
    };
    std::vector<PendingReport> pendingReports_;  // in the order they fall due
};

}  // namespace revovu::sim
