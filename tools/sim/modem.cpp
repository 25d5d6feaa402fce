/*
 * Runs the input side of the simulated modem and the delivery of incoming messages. Receive hands
 * bytes to one of two readers, chosen by mode_: the command reader gathers a line and executes it,
 * the body reader gathers a message until Ctrl-Z or Escape. A command that answers with a prompt
 * switches to the body, and FinishSubmit switches back. Commands are found in a table that names
 * their handler and the SIM state they need. Indications go through SendPushed, which holds them
 * back while a body is being read.
 */
#include "modem.h"

#include "pdu_hex.h"

namespace revovu::sim {
namespace {

constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;
constexpr char kBackspace = 8;
// A command line or message body longer than this is thrown away, as a modem's buffer would.
constexpr size_t kMaxLine = 2048;

}  // namespace

// Maps a command name to its handler and to what must be unlocked first. NeedsSim and NeedsSimSms
// ask for the same SIM state and differ in the kind of error given. S registers are not listed,
// because Execute recognises them by their first letter.
const std::map<std::string, Modem::CommandEntry>& Modem::CommandTable() {
    static const std::map<std::string, CommandEntry> table = {
        {"E", {&Modem::OnEcho, Access::Free}},
        {"V", {&Modem::OnVerbose, Access::Free}},
        {"Q", {&Modem::OnQuiet, Access::Free}},
        {"Z", {&Modem::OnReset, Access::Free}},
        {"&F", {&Modem::OnReset, Access::Free}},
        {"I", {&Modem::OnInformation, Access::Free}},
        {"&C", {&Modem::OnLineSetting, Access::Free}},
        {"&D", {&Modem::OnLineSetting, Access::Free}},
        {"&K", {&Modem::OnLineSetting, Access::Free}},
        {"&W", {&Modem::OnLineSetting, Access::Free}},
        {"X", {&Modem::OnLineSetting, Access::Free}},
        {"L", {&Modem::OnLineSetting, Access::Free}},
        {"M", {&Modem::OnLineSetting, Access::Free}},
        {"+CGMI", {&Modem::OnManufacturer, Access::Free}},
        {"+GMI", {&Modem::OnManufacturer, Access::Free}},
        {"+CGMM", {&Modem::OnModel, Access::Free}},
        {"+GMM", {&Modem::OnModel, Access::Free}},
        {"+CGMR", {&Modem::OnRevision, Access::Free}},
        {"+GMR", {&Modem::OnRevision, Access::Free}},
        {"+CGSN", {&Modem::OnSerialNumber, Access::Free}},
        {"+GSN", {&Modem::OnSerialNumber, Access::Free}},
        {"+CIMI", {&Modem::OnImsi, Access::NeedsSim}},
        {"+CMEE", {&Modem::OnErrorMode, Access::Free}},
        {"+CSCS", {&Modem::OnCharset, Access::Free}},
        {"+CFUN", {&Modem::OnFunctionality, Access::Free}},
        {"+CSQ", {&Modem::OnSignal, Access::Free}},
        {"+COPS", {&Modem::OnOperator, Access::Free}},
        {"+CREG", {&Modem::OnRegistration, Access::Free}},
        {"+CNUM", {&Modem::OnOwnNumber, Access::NeedsSim}},
        {"+CBC", {&Modem::OnBattery, Access::Free}},
        {"+CPIN", {&Modem::OnPin, Access::Free}},
        {"+CPWD", {&Modem::OnChangePassword, Access::NeedsSim}},
        {"+CMGF", {&Modem::OnMessageFormat, Access::Free}},
        {"+CSCA", {&Modem::OnServiceCentre, Access::NeedsSimSms}},
        {"+CMGS", {&Modem::OnSend, Access::NeedsSimSms}},
        {"+CNMI", {&Modem::OnNewMessageIndication, Access::Free}},
        {"+CSMP", {&Modem::OnTextParameters, Access::Free}},
        {"+CSDH", {&Modem::OnShowTextHeader, Access::Free}},
        {"+CSMS", {&Modem::OnMessageService, Access::Free}},
        {"+CMGL", {&Modem::OnList, Access::NeedsSimSms}},
        {"+CMGR", {&Modem::OnRead, Access::NeedsSimSms}},
        {"+CMGD", {&Modem::OnDelete, Access::NeedsSimSms}},
        {"+CPMS", {&Modem::OnPreferredStorage, Access::NeedsSimSms}},
        {"+CPBS", {&Modem::OnPhonebookStorage, Access::NeedsSim}},
        {"+CPBR", {&Modem::OnPhonebookRead, Access::NeedsSim}},
        {"+CPBW", {&Modem::OnPhonebookWrite, Access::NeedsSim}},
    };
    return table;
}

// Keeps references to options, output and recorder, so all three must outlive the modem.
Modem::Modem(const SimOptions& options, ModemOutput& output, Recorder& recorder)
    : options_(options), output_(output), recorder_(recorder) {
    // Set once here and left alone by ResetSettings, so ATZ does not change it.
    format_.colonBlank = !options.noColonBlank;
    // The fallback gives the PIN a value without locking the SIM: LockedPinState looks at the
    // option itself, not at pin_.
    pin_ = options.pin.empty() ? "0000" : options.pin;
    pinTriesLeft_ = options.pinTries;
    pukTriesLeft_ = options.pukTries;
    // Starting with the PUK wins over the PIN option.
    pinState_ = options.startWithPuk ? PinState::SimPuk : LockedPinState();
    serviceCentre_ = options.serviceCentre;
    serviceCentreType_ = serviceCentre_.starts_with('+') ? 145 : 129;
    for (const char* name : {"SM", "ME"}) {
        stores_.try_emplace(name, name, options.storeSize, options.firstIndex);
    }
    for (const char* name : {"SM", "FD", "ON"}) {
        phonebooks_.try_emplace(name, options.phonebookSize);
    }
    ResetSettings();
}

// Restores the settings and nothing else: PIN state, stores and the count of command lines stay as
// they are.
void Modem::ResetSettings() {
    format_.verbose = true;
    format_.quiet = false;
    format_.errorMode = 0;
    echo_ = options_.echo;
    messageFormat_ = 0;
    charset_ = Charset::Gsm;
    newMessageIndication_ = {0, 0, 0, 0, 0};
    textParameters_ = {17, 167, 0, 0};
    showTextHeader_ = 0;
    operatorFormat_ = 0;
    registrationMode_ = 0;
    sRegisters_ = {{0, 0}, {3, 13}, {4, 10}, {5, 8}};
}

Modem::PinState Modem::LockedPinState() const {
    return options_.pin.empty() ? PinState::Ready : PinState::SimPin;
}

void Modem::Restart() {
    ResetSettings();
    // Just an unlocked SIM goes back to its starting state. One that waits for the PUK or is
    // blocked stays so, or a power cycle would undo the lock.
    if (pinState_ == PinState::Ready) {
        pinState_ = LockedPinState();
    }
    mode_ = InputMode::Command;
    // Comes after the reset, so that the lines are framed with the default settings.
    AnnounceRestart();
}

// Each start-up line comes framed as an indication, unasked.
void Modem::AnnounceRestart() {
    // Cuts the option at each "|". For "A||B" it pushes "A", skips the empty piece and pushes "B".
    std::string_view rest = options_.restartAnnouncement;
    while (!rest.empty()) {
        const size_t end = rest.find('|');
        if (end != 0) {
            Response push(format_);
            push.Line(std::string(rest.substr(0, end)));
            output_.Push(push.InfoText());
        }
        // The last piece has no "|" behind it, so the whole rest is removed, which ends the loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

void Modem::Replugged() {
    // The count of command lines is not reset, so without this flag the hang-up would be due again
    // at once.
    hungUp_ = true;
    Restart();
}

bool Modem::HangupDue() const {
    // A setting of 0 turns the hang-up off. Lines without the "AT" prefix are not counted.
    return options_.hangupAfter > 0 && !hungUp_ && commandLines_ >= options_.hangupAfter;
}

void Modem::Receive(std::string_view bytes) {
    for (char byte : bytes) {
        // Checked before each byte, not once per call: what follows the last allowed command line
        // in the same chunk is thrown away.
        if (HangupDue()) {
            return;
        }
        if (mode_ == InputMode::Command) {
            ReceiveCommandByte(byte);
        } else {
            ReceiveBodyByte(byte);
        }
    }
}

void Modem::ReceiveCommandByte(char byte) {
    // Echoed before it is interpreted, so a line that turns the echo off is still echoed in full,
    // its CR included.
    if (echo_) {
        output_.Echo(std::string_view(&byte, 1));
    }
    if (byte == '\r') {
        std::string line;
        line.swap(line_);
        // A line that was too long is refused whole; running its first 2048 bytes could carry out
        // a command that the host never wrote.
        if (lineOverflow_) {
            lineOverflow_ = false;
            output_.Answer(Response(format_).Render(Result::Error()));
            return;
        }
        ExecuteLine(line);
    } else if (byte == kBackspace) {
        if (!line_.empty()) {
            line_.pop_back();
        }
    } else if (byte == '\n' && line_.empty()) {
        // the LF of a CR LF line end
    } else if (line_.size() < kMaxLine) {
        line_ += byte;
    } else {
        lineOverflow_ = true;
    }
}

void Modem::ExecuteLine(const std::string& line) {
    if (line.empty()) {
        return;
    }
    // Written before the prefix check, so that noise shows up in the record too. BytesAsText makes
    // bytes that are not UTF-8 fit for JSON.
    recorder_.Write({{"cmd", BytesAsText(line)}});
    if (!HasAtPrefix(line)) {
        return;  // line noise: a modem waits for "AT"
    }
    ++commandLines_;
    Response response(format_);
    auto commands = ParseCommandLine(line);
    Result result = commands ? Result::Ok() : Result::Error();
    // Stops at the first command that does not succeed: when the second of three fails, the third
    // is not run. A line that cannot be parsed runs nothing.
    for (size_t i = 0; commands && i < commands->size() && result.ok(); ++i) {
        result = Execute((*commands)[i], response);
    }
    // From here on Receive sends bytes to the body reader, even the rest of the current chunk.
    // With noPrompt the mode changes all the same, and the host just sees no sign of it.
    if (result.kind == ResultKind::Prompt) {
        mode_ = InputMode::Body;
        if (options_.noPrompt) {
            result = Result::Silent();
        }
    }
    // The answer uses the format in force after the line (ATV0 answers "0").
    output_.Answer(response.Render(result));
}

Result Modem::Execute(const AtCommand& command, Response& response) {
    const auto& table = CommandTable();
    auto found = table.find(command.name);
    if (found == table.end()) {
        // A lone "S" is not a register and gets an error.
        if (command.name.starts_with('S') && command.name.size() > 1) {
            return OnSRegister(command, response);
        }
        return Result::Error();
    }
    // The test form skips the SIM check, so it reaches its handler even while the SIM is locked.
    if (command.form != CommandForm::Test && found->second.access != Access::Free) {
        Result access = CheckSimAccess(found->second.access == Access::NeedsSimSms);
        if (!access.ok()) {
            return access;
        }
    }
    return (this->*found->second.handler)(command, response);
}

// The same lock is reported as a CMS error for SMS commands and as a CME error for the others,
// hence the flag.
Result Modem::CheckSimAccess(bool smsCommand) const {
    switch (pinState_) {
        case PinState::Ready:
            return Result::Ok();
        case PinState::SimPin:
            return smsCommand ? Result::Cms(cms::kSimPinRequired)
                              : Result::Cme(cme::kSimPinRequired);
        case PinState::SimPuk:
            return smsCommand ? Result::Cms(cms::kSimPukRequired)
                              : Result::Cme(cme::kSimPukRequired);
        case PinState::Blocked:
            return smsCommand ? Result::Cms(cms::kSimFailure) : Result::Cme(cme::kSimFailure);
    }
    return Result::Error();
}

void Modem::ReceiveBodyByte(char byte) {
    // Tested before the echo, so neither of the two closing bytes is echoed or stored.
    if (byte == kCtrlZ || byte == kEscape) {
        FinishSubmit(byte == kEscape);
        return;
    }
    if (echo_) {
        output_.Echo(std::string_view(&byte, 1));
    }
    if (byte == kBackspace) {
        if (!submit_.body.empty()) {
            submit_.body.pop_back();
        }
        return;
    }
    if (submit_.pduMode && (byte == '\r' || byte == '\n')) {
        return;  // a PDU is one run of digits; line ends inside it mean nothing
    }
    if (submit_.body.size() < kMaxLine) {
        submit_.body += byte;
    } else {
        // Shares the flag with the command reader; FinishSubmit refuses the message and clears it,
        // so that it does not spoil the next command line.
        lineOverflow_ = true;
    }
    if (!submit_.pduMode && byte == '\r') {
        output_.Echo("\n> ");  // 07.05 3.5.1: a line end in the text gets a new prompt
    }
}

// Ends the body in one of three ways: cancelled, too long, or submitted. Cancelling comes first,
// so even an overlong body can be given up without an error.
void Modem::FinishSubmit(bool cancelled) {
    Response response(format_);
    Result result = Result::Ok();
    if (cancelled) {
        // A device that never prompted stays quiet about the cancel too.
        result = options_.noPrompt ? Result::Silent() : Result::Ok();
    } else if (lineOverflow_) {
        result = Result::Cms(submit_.pduMode ? cms::kInvalidPduParameter
                                             : cms::kInvalidTextModeParameter);
    } else {
        nlohmann::json record;
        // Runs while mode_ is still Body, so an indication raised by the submission lands in
        // heldPushes_ and cannot overtake the answer.
        result = SubmitResult(submit_, record);
        if (result.ok()) {
            response.Info("+CMGS", record["reference"].dump());
        }
        // Refused submissions are recorded too; a cancelled or overlong one is not.
        recorder_.Write({{"submit", record}});
    }
    lineOverflow_ = false;
    submit_ = PendingSubmit{};
    // What the submission itself brings (a message to the own number) comes after the answer.
    mode_ = InputMode::Command;
    output_.Answer(response.Render(result));
    // Sent in the order in which they arrived, once the answer is out.
    for (auto& held : heldPushes_) {
        output_.Push(held);
    }
    heldPushes_.clear();
}

void Modem::SendPushed(std::string bytes) {
    // Indications wait while the host is typing a message after the prompt.
    if (mode_ == InputMode::Body) {
        heldPushes_.push_back(std::move(bytes));
    } else {
        output_.Push(bytes);
    }
}

void Modem::DeliverIndication(const StoredSms& sms) {
    Response push(format_);
    if (sms.hasText) {
        // Between sender and time stands an empty field, hence the two commas; without a timestamp
        // the header ends there.
        std::string header = "\"" + sms.from + "\",,";
        if (!sms.timestamp.empty()) {
            header += "\"" + sms.timestamp + "\"";
        }
        push.Info("+CMT", header);
        // Uses the set in force at delivery, so the same message can look different after AT+CSCS.
        push.Line(ToDeviceText(sms.text, charset_));
    } else {
        bool withCentre = !options_.noSmscInPdu;
        auto shown =
            withCentre ? std::optional<std::string>(sms.pdu) : WithoutServiceCentre(sms.pdu);
        // The length is taken from the stored PDU, so it is the same whether or not the
        // service-centre part is shown. A PDU that cannot be measured shows 0.
        push.Info("+CMT", "," + std::to_string(TpduOctets(sms.pdu, true).value_or(0)));
        push.Line(shown.value_or(""));
    }
    SendPushed(push.InfoText());
}

std::optional<int> Modem::DeliverToStore(StoredSms sms, std::optional<int> index, bool notify) {
    // With no index given, the store picks the place, so the announcement uses the number that Add
    // returns, such as "SM",3. When Add refuses, nothing is announced.
    auto stored = stores_.at(receiveStore_).Add(std::move(sms), index);
    if (stored && notify) {
        Response push(format_);
        push.Info("+CMTI", "\"" + receiveStore_ + "\"," + std::to_string(*stored));
        SendPushed(push.InfoText());
    }
    return stored;
}

}  // namespace revovu::sim
