// CGsmDevice's lifetime, its fields, the transaction helpers every command uses, and the hooks
// a port object answers.
#include "device/gsm_device.h"

#include "device/at_parse.h"

namespace revovu {
namespace {

// The time-out of every command that names no other (GSM 07.07 gives none; a phone that has
// not answered in five seconds is not going to).
const TimingConstant kCommandTimeout{"Command Timeout", 5000};

}  // namespace

CGsmDevice::CGsmDevice(std::string_view portName) {
    SetPortName(portName);
}

CGsmDevice::~CGsmDevice() {
    Disconnect();  // the reader thread must not call OnReceive on a half-destroyed object
}

std::string CGsmDevice::Transact(std::string_view command) {
    return Transact(command, kCommandTimeout);
}

std::string CGsmDevice::Transact(std::string_view command, const TimingConstant& timeout,
                                 std::string_view expected) {
    return Transact(command, ReadTime{static_cast<int32_t>(timeout.Ms()), 0},
                    ResponseRule{.expected = expected, .echo = {}, .textListing = false});
}

std::string CGsmDevice::Transact(std::string_view command, const ReadTime& time,
                                 const ResponseRule& rule) {
    Write(command);
    return Read(time, rule);
}

bool CGsmDevice::TransactOk(std::string_view command) {
    return at::HasOk(Transact(command));
}

bool CGsmDevice::TransactOk(std::string_view command, const TimingConstant& timeout) {
    return at::HasOk(Transact(command, timeout));
}

int CGsmDevice::IsModelInList(std::string_view model, std::string_view list) {
    while (!list.empty()) {
        size_t end = list.find('|');
        std::string_view item = list.substr(0, end);
        if (model.find(item) != std::string_view::npos) {
            return 1;
        }
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    }
    return 0;
}

int CGsmDevice::SetNewMessageCallback(NewMessageCallback callback) {
    std::lock_guard lock(sharedMutex_);
    newMessageCallback_ = std::move(callback);
    return 1;
}

std::string CGsmDevice::GetOwnNumber() const {
    std::lock_guard lock(sharedMutex_);
    return ownNumber_;
}

void CGsmDevice::SetOwnNumber(std::string number) {
    std::lock_guard lock(sharedMutex_);
    ownNumber_ = std::move(number);
}

std::string CGsmDevice::DeviceCharacterSet() const {
    std::lock_guard lock(sharedMutex_);
    return characterSet_;
}

void CGsmDevice::RecordCharacterSet(std::string name) {
    std::lock_guard lock(sharedMutex_);
    characterSet_ = std::move(name);
}

void CGsmDevice::StoreDefaultSMSC(std::string number) {
    defaultSmsc_ = std::move(number);
}

std::string CGsmDevice::GetDefaultSMSC() const {
    return defaultSmsc_;
}

std::string CGsmDevice::ModelList(int) {
    return {};
}

std::string CGsmDevice::InitText() const {
    return {};
}

void CGsmDevice::MarkPortState(bool) {}

}  // namespace revovu
