// The component's ports, in the order they were added, and the locks under which device
// operations run: only one AT command transaction at a time on any device. By default one
// lock serves the list and every device; with parallel ports each port has a lock of its own
// and the list lock serves only adding, removing and reloading, so ports work at once.
// Threads that wait for a lock dispatch their window messages meanwhile. What needs no device
// (the names, the states, a port's own number) is read under a short lock of the list's own,
// so it never waits for a device operation.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/port.h"
#include "platform/dispatching_wait.h"
#include "spool/dispatching_guard.h"
#include "spool/port_recovery.h"

namespace revovu {

// The spoolers pass over ports with either bit.
inline constexpr int32_t kPortUnusable = kPortMarked | kPortFailed;
// A state filter that matches every port.
inline constexpr int32_t kAnyState = -1;

struct PortState {
    std::string name;
    int32_t state = 0;
};

// What else the ports tell the spoolers as it happens: delivery reports they push, and each
// message or report they store (so the inbox polls at once).
struct PortIndications {
    DeliveryReportCallback report;
    StoreNoticeCallback stored;
};

class CPortList {
  public:
    using PortHandle = std::shared_ptr<CPort>;

    // pushed is registered with every port put into service, for the "+CMT:" messages;
    // portBack is called when a port that failed (its line went away, its device restarted,
    // or it could not be brought up when added) is up again, on the recovery thread with no
    // lock held.
    explicit CPortList(NewMessageCallback pushed, std::function<void()> portBack = {},
                       PortIndications indications = {});
    ~CPortList();
    CPortList(const CPortList&) = delete;
    CPortList& operator=(const CPortList&) = delete;

    // The COM log file name given to every port the list makes (the "Log-File" setting).
    void SetLogFileName(std::string name);
    std::string LogFileName() const;

    // Runs the operation on the first port of that name under the lock; notFound without
    // touching any device when no port has it.
    template <typename Result, typename Operation>
    Result RunOnPort(std::string_view name, Result notFound, Operation operation) {
        Result result = notFound;
        WithDevice([&] { return FindLocked(name); },
                   [&](CPort& port) { result = operation(port); });
        return result;
    }

    // Each port gets a lock of its own, so ports work at once. Changes only while the list
    // is empty (before the ports are added); false otherwise.
    bool SetParallel(bool parallel);
    bool Parallel() const { return parallel_.load(); }

    bool PortExists(std::string_view name);
    int PinState(std::string_view name);
    int EnterPin(std::string_view name, std::string_view pin);
    int EnterPuk(std::string_view name, std::string_view puk, std::string_view newPin);
    int ChangePin(std::string_view name, std::string_view oldPin, std::string_view newPin);
    int EnterStoredPin(std::string_view name);
    int SetPin(std::string_view name, int32_t save, std::string_view pin);
    int32_t QueryPinFlag(std::string_view name);
    bool SetQueryPinFlag(std::string_view name, int32_t flag);
    std::string Model(std::string_view name);
    std::string Manufacturer(std::string_view name);
    std::string Operator(std::string_view name);
    std::string DefaultSmsc(std::string_view name);
    int SetDefaultSmsc(std::string_view name, std::string_view number);
    // Never waits for a device: queueing looks it up while an entry may be being sent.
    std::string OwnNumber(std::string_view name);
    bool SetOwnNumber(std::string_view name, std::string number);
    std::string InitText(std::string_view name);
    bool SetInitText(std::string_view name, std::string text);
    std::string Modem(std::string_view name);
    bool SetModem(std::string_view name, std::string modem);
    bool LineSettings(std::string_view name, int32_t& baudRate, int32_t& dataBits, int32_t& parity,
                      int32_t& stopBits);
    int SetLineSettings(std::string_view name, int32_t baudRate, int32_t dataBits, int32_t parity,
                        int32_t stopBits);
    int32_t SignalQuality(std::string_view name);
    // Skips a failed port unless forced; else clears the failed bit and runs Initialize.
    int Reinitialize(std::string_view name, bool force);
    bool GetPortState(std::string_view name, PortState& state);

    // 1 if the port is in the list afterwards, 0 if it was refused. A port kept failed (its
    // device absent or not answering) is brought up by the recovery thread once it answers.
    int AddPort(std::string_view name, bool probe, bool keepOnFailure, bool mark);
    // Takes ownership of a port made elsewhere; 0 for none.
    int AttachPort(std::unique_ptr<CPort> port);
    // The first port of that name whose state equals the filter is closed and removed.
    bool RemovePort(std::string_view name, int32_t stateFilter);
    void RemoveAllPorts(int32_t stateFilter);
    // Makes the list agree with the names: keeps and restarts those named, removes the rest,
    // adds the new ones. The number of named ports in service; the names left are those that
    // could not be put into service. -1 for no list.
    int32_t ReloadPorts(std::vector<std::string>* names);
    std::string PortNameAt(size_t position);
    // Every name followed by "|", in list order.
    std::string PortNames(int32_t& count);
    int32_t PortsWithStates(std::vector<PortState>* states);
    bool AnyPortAnswering();

    // For the spoolers. The ports in list order, to visit one by one; needs no device.
    std::vector<PortHandle> Snapshot();
    // Runs the operation under the lock if the port is still in the list; false without
    // running it otherwise.
    bool RunIfListed(const PortHandle& port, const std::function<void(CPort&)>& operation);
    // The outbox's port: the one of that name, else the last one. False without running the
    // operation when the list is empty or that port is marked or failed.
    bool RunOnSendingPort(std::string_view name, const std::function<void(CPort&)>& operation);
    // True while the outbox's port for that name is being brought up again: its entries wait.
    // Needs no device.
    bool SendingPortRecovering(std::string_view name) const;
    // The name of the outbox's port for that name; empty for an empty list. Needs no device.
    std::string SendingPortName(std::string_view name) const;
    // The ports in the order an inbox poll visits them: in list order, but with parallel
    // ports those busy with a device operation last, so a long send on one port holds back
    // the poll of none of the others.
    std::vector<PortHandle> PollOrder();

  private:
    // Holds the lock for one operation; waits dispatching the caller's window messages.
    class Guard : public DispatchingGuard {
      public:
        explicit Guard(CPortList& list) : DispatchingGuard(list.lock_) {}
    };

    // A listed port and the lock its device operations take with parallel ports.
    struct Listed {
        PortHandle port;
        std::shared_ptr<Semaphore> lock;
    };
    using Lookup = std::function<CPort*()>;

    // Runs the operation on the port the lookup finds (under the list's own lock) while
    // holding the lock its device operations take; false without running it when there is
    // none.
    bool WithDevice(const Lookup& lookup, const std::function<void(CPort&)>& operation);
    // The same with parallel ports; nothing when they were switched meanwhile.
    std::optional<bool> WithOwnLock(const Lookup& lookup,
                                    const std::function<void(CPort&)>& operation);
    // A device operation within a change to the list, which holds the list lock.
    void WithinChange(const Listed& listed, const std::function<void(CPort&)>& operation);

    // Under either lock: the list lock keeps the list as it is, since every change to it
    // holds both.
    CPort* FindLocked(std::string_view name) const;
    // The one of that name, else the last one; nullptr for an empty list. Under either lock.
    CPort* SendingPortLocked(std::string_view name) const;
    // Reads a field of the first port of that name under the list's own lock, without the
    // device lock; notFound when no port has the name.
    template <typename Result, typename Read>
    Result ReadPort(std::string_view name, Result notFound, Read read) const {
        std::lock_guard list(listMutex_);
        const CPort* port = FindLocked(name);
        return port != nullptr ? read(*port) : notFound;
    }
    // Changes to the list, made under the device lock.
    void Append(std::unique_ptr<CPort> port);
    std::vector<Listed> TakeOutIf(const std::function<bool(const CPort&)>& matches);
    std::unique_ptr<CPort> MakePort(std::string_view name);
    void WatchForFaults(CPort& port);
    void PutIntoService(CPort& port);
    bool RestartFailed(CPort& port);
    bool KeepOnReload(CPort& port, std::vector<std::string>& names);
    void AddOnReload(std::vector<std::string>& names, int32_t& inService);

    Semaphore lock_;                // the list lock; by default also every device's
    mutable std::mutex listMutex_;  // taken after the others, held for no device operation
    std::vector<Listed> ports_;
    std::atomic<bool> parallel_{false};  // changed under both locks, with the list empty
    NewMessageCallback pushed_;
    PortIndications indications_;
    mutable std::mutex logFileMutex_;
    std::string logFileName_;
    CPortRecovery recovery_;  // last: its thread ends before anything it uses goes
};

}  // namespace revovu
