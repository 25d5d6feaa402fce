// One configured port of the component: a device on a serial line together with its settings
// in the registry (the port's key below the component key), the PIN handling and the state
// word the component and the spoolers consult.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "device/gsm_device.h"
#include "device/restart_announcement.h"
#include "platform/registry.h"

namespace revovu {

// Bits of the state word.
inline constexpr int32_t kPortReady = 1;   // a successful Initialize or probe
inline constexpr int32_t kPortMarked = 2;  // marked by the port list operations
inline constexpr int32_t kPortFailed = 4;  // the device did not answer or failed to initialise

// Results of EnterStoredPin.
inline constexpr int kStoredPinAccepted = 1;
inline constexpr int kNoStoredPin = 0;  // none stored, or not to be saved: nothing sent
// The SIM did not take it, now or at an earlier start: it is not sent again until a person
// types a PIN, so a wrong stored PIN never uses up the SIM's tries on its own.
inline constexpr int kStoredPinRefused = -1;

class CPort : public CGsmDevice {
  public:
    CPort() = default;
    explicit CPort(std::string_view portName) : CGsmDevice(portName) {}
    // The reader thread stops before any part of the object goes (it calls virtual functions).
    ~CPort() override { Disconnect(); }

    // A name that would make another registry key ('\') or break the "Ports" list ('|') is no
    // port name; neither is an empty one.
    static bool IsValidPortName(std::string_view name);

    // Reads the port's values (creating its key), then connects when asked. 0 for an empty or
    // invalid name, or when the connection failed; 1 otherwise, also when the key cannot be
    // opened (the port keeps its defaults).
    int LoadSettings(bool connect);
    // Writes the port's values and adds the name to "Ports"; 0 when a key cannot be opened, a
    // value cannot be written or the PIN cannot be protected.
    int SaveSettings();
    // Adds the name to the component's "Ports" list unless it is there; 0 when the component
    // key cannot be opened or the list cannot take it.
    static int RegisterPortName(std::string_view name);
    // The names of "Ports", read through the list buffer; empty names are skipped.
    static std::vector<std::string> ConfiguredPortNames();
    // Writes "Ports" as these names; 0, and the stored list left as it is, when the component
    // key cannot be opened, when the stored list is too long to be read or when the new one
    // would be.
    static int StorePortNames(const std::vector<std::string>& names);
    // Disconnects, then saves; the result of SaveSettings.
    int ClosePort();
    // The stored PIN, entered when "Save PIN" is set, a PIN is stored and the SIM has not
    // refused it before: kStoredPinAccepted, or kStoredPinRefused (the refusal is then kept in
    // "PIN Refused"). kNoStoredPin, and nothing sent, without a PIN to enter.
    int EnterStoredPin();
    // A PIN a person gave: keeps both, forgets any refusal, then saves; the result of
    // SaveSettings.
    int SetPin(bool save, std::string pin);
    // A PIN a person typed was taken by the SIM: the stored one may be tried again. Writes
    // only "PIN Refused", and only to a key that exists; false when it cannot be written.
    bool ForgetPinRefusal();
    bool GetPinRefused() const { return pinRefused_ != 0; }

    // kModelsPduNoSmsc or kModelsCpinNoQuote from "\Modem Configs"; empty when the key cannot
    // be opened or the value is missing.
    static std::string GetModelList(int which);

    int32_t GetState() const { return state_.load(); }
    void SetState(int32_t state) { state_ = state; }
    std::string GetInitText() const { return initText_; }
    void SetInitText(std::string text) { initText_ = std::move(text); }
    std::string GetModem() const { return modem_; }
    void SetModem(std::string modem) { modem_ = std::move(modem); }
    bool GetSavePin() const { return savePin_ != 0; }
    void SetSavePin(bool save) { savePin_ = save ? 1 : 0; }
    bool GetQueryPin() const { return queryPin_ != 0; }
    void SetQueryPin(bool query) { queryPin_ = query ? 1 : 0; }
    // The PIN in clear, as the configuration dialogs show it.
    const std::string& GetPin() const { return pin_; }

    // Since it was last brought up, the line went away or the device restarted, or it could
    // not be brought up at all (AwaitRecovery): the port is marked failed and waits to be
    // brought up again (Connect, the stored PIN, Initialize); the next successful Initialize
    // ends the wait.
    bool NeedsRecovery() const { return needsRecovery_.load(); }
    // Called once per fault, on the thread that noticed it, without any lock held.
    void SetFaultCallback(std::function<void()> callback);
    // A port that could not be brought up (its device absent, or not answering) waits to be
    // brought up again like one whose line went away; the fault callback is called.
    void AwaitRecovery();

  protected:
    std::string ModelList(int which) override;
    std::string InitText() const override { return initText_; }
    void MarkPortState(bool ready) override;
    void OnLineLost() override;
    void OnResponse(std::string_view response) override;
    void OnReceivedFor(std::string_view command, std::string_view bytes) override;

  private:
    std::string KeyPath() const;
    void ReadValues(const reg::Key& key);
    bool WriteValues(const reg::Key& key, const std::string& storedPin) const;
    // Keeps the refusal mark in memory and in the port's key (when it exists).
    bool StorePinRefused(bool refused);
    // A line of the COM log about the stored PIN (never the PIN itself).
    void LogPinNote(std::string_view text);
    void MarkFault();

    std::atomic<int32_t> state_{kPortReady};
    std::string initText_;  // command lines separated by CR LF
    std::string modem_;
    int32_t savePin_ = 1;
    int32_t queryPin_ = 0;
    std::string pin_;
    int32_t pinRefused_ = 0;  // the SIM refused pin_

    std::atomic<bool> broughtUp_{false};  // Initialize succeeded with the SIM open, no fault since
    std::atomic<bool> lastAnswerWantedPin_{false};
    std::atomic<bool> needsRecovery_{false};
    CRestartAnnouncements announcements_;  // reader thread only
    std::mutex faultMutex_;
    std::function<void()> onFault_;
};

}  // namespace revovu
