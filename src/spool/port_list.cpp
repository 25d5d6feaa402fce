/*
 * Keeps the ports and decides which lock covers each device operation. Without parallel mode the
 * list lock (Guard) covers every device; in parallel mode each port has its own lock. ports_
 * changes only under both Guard and listMutex_, so holding either is enough to read it. Locks are
 * taken in the order Guard, port lock, listMutex_, and no thread waits for a port's lock while it
 * holds listMutex_. Operations reach a port through WithDevice, which looks it up under the lock,
 * while removal takes a port off the list before closing it.
 */
#include "spool/port_list.h"

#include <algorithm>

namespace revovu {
namespace {

bool StateMatches(const CPort& port, int32_t filter) {
    // The whole state is compared, not single bits: a port both failed and marked does not match a
    // filter of kPortFailed alone.
    return filter == kAnyState || port.GetState() == filter;
}

// Takes the first occurrence of the name out of the list; false when it is not there.
bool TakeName(std::vector<std::string>& names, const std::string& name) {
    auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        return false;
    }
    names.erase(it);
    return true;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A setter of a field the port only holds: true when the port exists.
template <typename Setter>
bool StoreOnPort(CPortList& list, std::string_view name, Setter setter) {
    // The operation's fixed true tells a port that was found from the fallback false.
    return list.RunOnPort(name, false, [&](CPort& port) {
        setter(port);
        return true;
    });
}

}  // namespace

// Recovery works on a snapshot of the ports and reaches each through RunIfListed, so it takes the
// same locks as other callers and passes over a port removed in the meantime.
CPortList::CPortList(NewMessageCallback pushed, std::function<void()> portBack,
                     PortIndications indications)
    : pushed_(std::move(pushed)),
      indications_(std::move(indications)),
      recovery_([this] { return Snapshot(); },
                [this](const PortHandle& port, const std::function<void(CPort&)>& operation) {
                    return RunIfListed(port, operation);
                },
                [portBack = std::move(portBack)] {
                    // Calling an empty std::function would throw, so the host may leave this
                    // callback out.
                    if (portBack) {
                        portBack();
                    }
                }) {}

CPortList::~CPortList() {
    // Goes through the normal removal, which waits for an operation still running on a port before
    // closing it.
    RemoveAllPorts(kAnyState);
}

void CPortList::SetLogFileName(std::string name) {
    // A mutex of its own, so that the name can be set while a long device operation holds the list
    // lock. MakePort reads it, so ports already made are not changed here.
    std::lock_guard lock(logFileMutex_);
    logFileName_ = std::move(name);
}

std::string CPortList::LogFileName() const {
    std::lock_guard lock(logFileMutex_);
    return logFileName_;
}

// The caller holds Guard or listMutex_. The pointer is good only as long as that lock keeps the
// port listed; to go on using the port afterwards, hold its handle.
CPort* CPortList::FindLocked(std::string_view name) const {
    for (const Listed& listed : ports_) {
        if (listed.port->GetPortName() == name) {
            return listed.port.get();
        }
    }
    return nullptr;
}

bool CPortList::SetParallel(bool parallel) {
    Guard guard(*this);
    std::lock_guard list(listMutex_);
    // The mode decides which lock covers a device, so it changes only while no port is listed.
    // Otherwise one thread could use a device under the old lock while another used it under the
    // new one. Setting the mode already in force succeeds with ports listed too.
    if (parallel_ != parallel && !ports_.empty()) {
        return false;
    }
    parallel_ = parallel;
    return true;
}

// Runs the operation on the port the lookup finds, with that device locked; false means that the
// lookup found none. The lookup may run several times and is called with the list locked, so it
// must only read the list.
bool CPortList::WithDevice(const Lookup& lookup, const std::function<void(CPort&)>& operation) {
    for (;;) {
        if (parallel_.load()) {
            // No value means that the mode or the port changed during the wait, so the loop starts
            // over; false is final.
            if (const std::optional<bool> ran = WithOwnLock(lookup, operation)) {
                return *ran;
            }
            continue;
        }
        Guard guard(*this);
        if (parallel_.load()) {
            continue;  // switched while this thread waited
        }
        CPort* port = lookup();
        if (port == nullptr) {
            return false;
        }
        // Guard is held throughout, so without parallel mode one device operation runs at a time
        // across all ports.
        operation(*port);
        return true;
    }
}

// The port's lock is taken with the list's own lock free; the port must still be the one the
// lookup finds once it is held, else the lookup is made again.
std::optional<bool> CPortList::WithOwnLock(const Lookup& lookup,
                                           const std::function<void(CPort&)>& operation) {
    // A copy of the entry shares ownership of port and lock, so both outlive a removal by another
    // thread during the wait below.
    Listed found;
    {
        std::lock_guard list(listMutex_);
        if (!parallel_.load()) {
            return std::nullopt;
        }
        CPort* port = lookup();
        if (port == nullptr) {
            return false;
        }
        // The search cannot fail: the lookup took its pointer from this same list under the same
        // mutex.
        found = *std::find_if(ports_.begin(), ports_.end(),
                              [&](const Listed& listed) { return listed.port.get() == port; });
    }
    DispatchingGuard device(*found.lock);
    {
        std::lock_guard list(listMutex_);
        // The wait may have been long. If COM9 was asked for and the sending lookup fell back to
        // COM2, a COM9 added meanwhile is found now, and the operation must not run on COM2.
        if (!parallel_.load() || lookup() != found.port.get()) {
            return std::nullopt;
        }
    }
    // listMutex_ is free again here, so other threads can look up and use other ports while this
    // device is busy.
    operation(*found.port);
    return true;
}

// A plain wait for the port: a thread that holds the list lock runs no window messages,
// whose handlers could change the list themselves.
void CPortList::WithinChange(const Listed& listed, const std::function<void(CPort&)>& operation) {
    if (!parallel_.load()) {
        operation(*listed.port);  // the list lock is the device's
        return;
    }
    // Another thread may still be using the device under the port's own lock, which Guard does not
    // exclude in parallel mode. Waiting here lets that operation finish before the port is closed
    // or restarted.
    listed.lock->Acquire();
    operation(*listed.port);
    listed.lock->Release();
}

// The new port is neither listed nor connected to the message callbacks; callers do that through
// PutIntoService and Append once they decide to keep it.
std::unique_ptr<CPort> CPortList::MakePort(std::string_view name) {
    auto port = std::make_unique<CPort>(name);
    port->SetComLogFile(LogFileName());
    WatchForFaults(*port);
    return port;
}

void CPortList::WatchForFaults(CPort& port) {
    // A fault only wakes recovery; the repair itself is not done inside the port's callback.
    port.SetFaultCallback([this] { recovery_.Wake(); });
}

void CPortList::PutIntoService(CPort& port) {
    port.SetNewMessageCallback(pushed_);
    port.SetDeliveryReportCallback(indications_.report);
    port.SetStoreNoticeCallback(indications_.stored);
}

// The per-port operations: each one device operation, or one field, under the lock; those
// that read only the name, the state or the own number under the list's own lock.

bool CPortList::PortExists(std::string_view name) {
    return ReadPort(name, false, [](const CPort&) { return true; });
}

int CPortList::PinState(std::string_view name) {
    // kPinUnknown stands both for a port that is not listed and for a device that does not answer
    // the probe.
    return RunOnPort(name, kPinUnknown,
                     [](CPort& port) { return port.Probe() ? port.GetPinState() : kPinUnknown; });
}

int CPortList::EnterPin(std::string_view name, std::string_view pin) {
    // The 0 is the answer for an unlisted port; otherwise the port's own result is passed on. The
    // other PIN operations do the same.
    return RunOnPort(name, 0, [&](CPort& port) { return port.EnterPin(pin); });
}

int CPortList::EnterPuk(std::string_view name, std::string_view puk, std::string_view newPin) {
    return RunOnPort(name, 0, [&](CPort& port) { return port.EnterPuk(puk, newPin); });
}

int CPortList::ChangePin(std::string_view name, std::string_view oldPin, std::string_view newPin) {
    return RunOnPort(name, 0, [&](CPort& port) { return port.ChangePin(oldPin, newPin); });
}

int CPortList::EnterStoredPin(std::string_view name) {
    return RunOnPort(name, 0, [](CPort& port) { return port.EnterStoredPin(); });
}

int CPortList::SetPin(std::string_view name, int32_t save, std::string_view pin) {
    return RunOnPort(name, 0,
                     [&](CPort& port) { return port.SetPin(save != 0, std::string(pin)); });
}

int32_t CPortList::QueryPinFlag(std::string_view name) {
    // -1 tells an unlisted port from a flag that is off, which gives 0.
    return RunOnPort(name, int32_t{-1},
                     [](CPort& port) { return static_cast<int32_t>(port.GetQueryPin()); });
}

bool CPortList::SetQueryPinFlag(std::string_view name, int32_t flag) {
    return StoreOnPort(*this, name, [&](CPort& port) { port.SetQueryPin(flag != 0); });
}

std::string CPortList::Model(std::string_view name) {
    return RunOnPort(name, std::string(), [](CPort& port) { return port.GetModel(); });
}

std::string CPortList::Manufacturer(std::string_view name) {
    return RunOnPort(name, std::string(), [](CPort& port) { return port.GetManufacturer(); });
}

std::string CPortList::Operator(std::string_view name) {
    return RunOnPort(name, std::string(), [](CPort& port) { return port.GetOperator(); });
}

std::string CPortList::DefaultSmsc(std::string_view name) {
    return RunOnPort(name, std::string(), [](CPort& port) { return port.GetDefaultSMSC(); });
}

int CPortList::SetDefaultSmsc(std::string_view name, std::string_view number) {
    return RunOnPort(name, 0, [&](CPort& port) { return port.SetDefaultSMSC(number); });
}

std::string CPortList::OwnNumber(std::string_view name) {
    return ReadPort(name, std::string(), [](const CPort& port) { return port.GetOwnNumber(); });
}

bool CPortList::SetOwnNumber(std::string_view name, std::string number) {
    return StoreOnPort(*this, name, [&](CPort& port) { port.SetOwnNumber(std::move(number)); });
}

std::string CPortList::InitText(std::string_view name) {
    return RunOnPort(name, std::string(), [](CPort& port) { return port.GetInitText(); });
}

bool CPortList::SetInitText(std::string_view name, std::string text) {
    return StoreOnPort(*this, name, [&](CPort& port) { port.SetInitText(std::move(text)); });
}

std::string CPortList::Modem(std::string_view name) {
    return RunOnPort(name, std::string(), [](CPort& port) { return port.GetModem(); });
}

bool CPortList::SetModem(std::string_view name, std::string modem) {
    return StoreOnPort(*this, name, [&](CPort& port) { port.SetModem(std::move(modem)); });
}

bool CPortList::LineSettings(std::string_view name, int32_t& baudRate, int32_t& dataBits,
                             int32_t& parity, int32_t& stopBits) {
    // The four outputs are written in one locked step, so they belong together; for an unlisted
    // port they stay untouched.
    return RunOnPort(name, false, [&](CPort& port) {
        baudRate = port.GetBaudRate();
        dataBits = port.GetDataBits();
        parity = port.GetParity();
        stopBits = port.GetStopBits();
        return true;
    });
}

int CPortList::SetLineSettings(std::string_view name, int32_t baudRate, int32_t dataBits,
                               int32_t parity, int32_t stopBits) {
    return RunOnPort(name, 0, [&](CPort& port) {
        return port.SetupConnection(baudRate, dataBits, parity, stopBits);
    });
}

int32_t CPortList::SignalQuality(std::string_view name) {
    return RunOnPort(name, int32_t{-1}, [](CPort& port) { return port.GetSignalQuality(); });
}

int CPortList::Reinitialize(std::string_view name, bool force) {
    return RunOnPort(name, 0, [&](CPort& port) {
        // A failed port is left alone unless forced, and the 0 is then the same as for an unlisted
        // port.
        if ((port.GetState() & kPortFailed) != 0 && !force) {
            return 0;
        }
        // Only the failed bit is cleared, before the start-up runs; a mark on the port stays.
        port.SetState(port.GetState() & ~kPortFailed);
        return port.Initialize();
    });
}

bool CPortList::GetPortState(std::string_view name, PortState& state) {
    // The caller's state is left as it was when the name is not listed.
    return ReadPort(name, false, [&](const CPort& port) {
        state = {port.GetPortName(), port.GetState()};
        return true;
    });
}

// The list operations.

int CPortList::AddPort(std::string_view name, bool probe, bool keepOnFailure, bool mark) {
    // Held to the end, so no other thread can add the same name between the check and the append,
    // even while the device is being probed.
    Guard guard(*this);
    if (CPort* existing = FindLocked(name)) {
        if (mark) {
            existing->SetState(kPortMarked);
        }
        // Adding a listed name again counts as success, without loading settings or probing once
        // more.
        return 1;
    }
    auto port = MakePort(name);
    if (!port->LoadSettings(true)) {
        // With both probe and keepOnFailure set, a failure drops the new port and returns 0. In
        // the other cases the port is listed as failed and the result is 1.
        if (probe && keepOnFailure) {
            return 0;
        }
        port->SetState(kPortFailed);
    }
    // Also a port kept failed: the recovery thread may bring it up.
    PutIntoService(*port);
    if (probe) {
        if (port->Probe()) {
            // Replaces the whole state, so a port whose settings failed to load but which answers
            // the probe ends up ready.
            port->SetState(kPortReady);
        } else if (keepOnFailure) {
            return 0;
        } else {
            port->SetState(kPortFailed);
        }
    }
    if (mark) {
        // Added to the state reached above, so a failed port is then both failed and marked.
        port->SetState(port->GetState() | kPortMarked);
    }
    // Saved before it is listed: from then on others may use it.
    port->SaveSettings();
    // Taken before the pointer is moved away. The port itself stays where it is, and Guard keeps
    // it from being removed while the reference is in use.
    CPort& added = *port;
    Append(std::move(port));
    // A device plugged in, or answering, only after the start comes up by itself.
    if ((added.GetState() & kPortFailed) != 0) {
        // Must follow Append, because recovery sees only listed ports.
        added.AwaitRecovery();
    }
    return 1;
}

// Takes over a ready-made port as it is: no settings are loaded or saved, nothing is probed and
// its state is kept. A null pointer gives 0.
int CPortList::AttachPort(std::unique_ptr<CPort> port) {
    if (!port) {
        return 0;
    }
    Guard guard(*this);
    WatchForFaults(*port);
    PutIntoService(*port);
    Append(std::move(port));
    return 1;
}

// The caller holds Guard; listMutex_ is added here for the readers that hold only that one.
void CPortList::Append(std::unique_ptr<CPort> port) {
    std::lock_guard list(listMutex_);
    ports_.push_back({std::move(port), std::make_shared<Semaphore>()});
}

// Removes the matching ports and returns them in list order, still open. The caller closes them
// afterwards, so that listMutex_ is not held while a device closes.
std::vector<CPortList::Listed> CPortList::TakeOutIf(
    const std::function<bool(const CPort&)>& matches) {
    std::vector<Listed> taken;
    std::lock_guard list(listMutex_);
    std::erase_if(ports_, [&](const Listed& listed) {
        if (!matches(*listed.port)) {
            return false;
        }
        taken.push_back(listed);
        return true;
    });
    return taken;
}

bool CPortList::RemovePort(std::string_view name, int32_t stateFilter) {
    Guard guard(*this);
    Listed removed;
    {
        std::lock_guard list(listMutex_);
        auto it = std::find_if(ports_.begin(), ports_.end(), [&](const Listed& listed) {
            // A port of that name in another state stays, and the result is false as if it were
            // not listed.
            return listed.port->GetPortName() == name && StateMatches(*listed.port, stateFilter);
        });
        if (it == ports_.end()) {
            return false;
        }
        removed = std::move(*it);
        ports_.erase(it);
    }
    // The port is already off the list: a thread waiting for its lock will look it up again and
    // not find it, while lookups of other ports go on during the closing.
    WithinChange(removed, [](CPort& port) { port.ClosePort(); });
    return true;
}

void CPortList::RemoveAllPorts(int32_t stateFilter) {
    Guard guard(*this);
    // Guard stays held while the ports close one after another, so no port can be added in
    // between.
    for (const Listed& listed :
         TakeOutIf([&](const CPort& port) { return StateMatches(port, stateFilter); })) {
        WithinChange(listed, [](CPort& port) { port.ClosePort(); });
    }
}

// A failed port is started anew: settings with connecting, then the device's start-up.
bool CPortList::RestartFailed(CPort& port) {
    // The device start-up is tried only if the settings loaded; on failure the port keeps its
    // failed state.
    if (!port.LoadSettings(true) || !port.Initialize()) {
        return false;
    }
    PutIntoService(port);
    port.SetState(kPortReady);
    port.SaveSettings();
    return true;
}

// True when a listed port stays: named and in service, or named, failed and restarted.
bool CPortList::KeepOnReload(CPort& port, std::vector<std::string>& names) {
    const std::string name = port.GetPortName();
    const int32_t state = port.GetState();
    // A marked port leaves even when it is named. Its name stays in the list, so AddOnReload opens
    // it afresh as a new port.
    if (!Contains(names, name) || (state & kPortMarked) != 0) {
        return false;
    }
    if ((state & kPortFailed) == 0) {
        port.SaveSettings();
    } else if (!RestartFailed(port)) {
        return false;
    }
    // Taken out only for a port that stays; the names left over are what AddOnReload has to open.
    TakeName(names, name);
    return true;
}

void CPortList::AddOnReload(std::vector<std::string>& names, int32_t& inService) {
    // The index moves on only past a failure, since erasing brings the next name to the same
    // place. With COM3 silent and COM4 answering, COM3 is passed, COM4 is erased, and COM3 is left
    // for the caller to see.
    for (size_t i = 0; i < names.size();) {
        auto port = MakePort(names[i]);
        if (!port->LoadSettings(true) || !port->Probe()) {
            port->Disconnect();  // never in service: neither kept nor entered in "Ports"
            ++i;
            continue;
        }
        PutIntoService(*port);
        port->SetState(kPortReady);
        port->SaveSettings();
        Append(std::move(port));
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        ++inService;
    }
}

// Brings the list in line with the given names and returns how many ports are in service, or -1
// without a list of names. On return the names hold those that could not be started.
int32_t CPortList::ReloadPorts(std::vector<std::string>* names) {
    if (names == nullptr) {
        return -1;
    }
    Guard guard(*this);
    int32_t inService = 0;
    // Collected first and removed after the loop, because erasing from ports_ would break the
    // iteration over it.
    std::vector<const CPort*> leaving;
    for (const Listed& listed : ports_) {
        WithinChange(listed, [&](CPort& port) {
            if (KeepOnReload(port, *names)) {
                ++inService;
            } else {
                leaving.push_back(&port);
            }
        });
    }
    for (const Listed& listed : TakeOutIf([&](const CPort& port) {
             return std::find(leaving.begin(), leaving.end(), &port) != leaving.end();
         })) {
        // Closed before AddOnReload runs, since a marked or failed port's name may be opened again
        // there and needs the device free.
        WithinChange(listed, [](CPort& port) { port.ClosePort(); });
    }
    AddOnReload(*names, inService);
    return inService;
}

std::string CPortList::PortNameAt(size_t position) {
    // A position past the end gives an empty name. Positions shift when a port is removed, so a
    // walk by position can miss one.
    std::lock_guard list(listMutex_);
    return position < ports_.size() ? ports_[position].port->GetPortName() : std::string();
}

std::string CPortList::PortNames(int32_t& count) {
    std::lock_guard list(listMutex_);
    std::string names;
    for (const Listed& listed : ports_) {
        // The separator also follows the last name: two ports give "COM1|COM2|", no ports an empty
        // string.
        names += listed.port->GetPortName() + "|";
    }
    count = static_cast<int32_t>(ports_.size());
    return names;
}

int32_t CPortList::PortsWithStates(std::vector<PortState>* states) {
    // -1 marks a missing vector, as 0 is the valid count of an empty list.
    if (states == nullptr) {
        return -1;
    }
    std::lock_guard list(listMutex_);
    states->clear();
    for (const Listed& listed : ports_) {
        states->push_back({listed.port->GetPortName(), listed.port->GetState()});
    }
    return static_cast<int32_t>(states->size());
}

bool CPortList::AnyPortAnswering() {
    // Probing from a snapshot keeps listMutex_ free while devices answer. The search stops at the
    // first port that does.
    const std::vector<PortHandle> ports = Snapshot();
    return std::any_of(ports.begin(), ports.end(), [this](const PortHandle& listed) {
        bool answers = false;
        // A port removed since the snapshot is not run, and so counts as not answering.
        RunIfListed(listed, [&](CPort& port) { answers = port.IsConnected() && port.Probe(); });
        return answers;
    });
}

// For the spoolers.

std::vector<CPortList::PortHandle> CPortList::Snapshot() {
    // The handles share ownership, so a port stays in memory after its removal; RunIfListed is
    // what tells whether it may still be used.
    std::lock_guard list(listMutex_);
    std::vector<PortHandle> ports;
    for (const Listed& listed : ports_) {
        ports.push_back(listed.port);
    }
    return ports;
}

std::vector<CPortList::PortHandle> CPortList::PollOrder() {
    std::vector<Listed> listed;
    {
        std::lock_guard list(listMutex_);
        listed = ports_;
    }
    std::vector<PortHandle> idle, busy;
    for (const Listed& one : listed) {
        // A try without waiting, given back at once: the result is only a hint, and the port may
        // be busy again by the time it is polled. Without parallel mode every port counts as free
        // and list order stays.
        const bool free = !parallel_.load() || one.lock->TryAcquire(std::chrono::milliseconds(0));
        if (free && parallel_.load()) {
            one.lock->Release();
        }
        (free ? idle : busy).push_back(one.port);
    }
    // Both groups keep list order: with A busy and B and C free, the result is B, C, A.
    idle.insert(idle.end(), busy.begin(), busy.end());
    return idle;
}

bool CPortList::RunIfListed(const PortHandle& port, const std::function<void(CPort&)>& operation) {
    return WithDevice(
        [&]() -> CPort* {
            // Compared by identity, not by name: a new port under the same name is not taken for
            // the old one.
            const bool listed = std::any_of(ports_.begin(), ports_.end(),
                                            [&](const Listed& one) { return one.port == port; });
            return listed ? port.get() : nullptr;
        },
        operation);
}

bool CPortList::RunOnSendingPort(std::string_view name,
                                 const std::function<void(CPort&)>& operation) {
    // Kept apart from WithDevice's result, which is true even when the port was found but may not
    // send.
    bool usable = false;
    WithDevice([&] { return SendingPortLocked(name); },
               [&](CPort& port) {
                   // Checked with the device locked, so that a state changed during the wait
                   // counts.
                   usable = (port.GetState() & kPortUnusable) == 0;
                   if (usable) {
                       operation(port);
                   }
               });
    return usable;
}

std::string CPortList::SendingPortName(std::string_view name) const {
    std::lock_guard list(listMutex_);
    // The same choice as RunOnSendingPort makes, but only for this moment: the list may change
    // before the send.
    const CPort* port = SendingPortLocked(name);
    return port != nullptr ? port->GetPortName() : std::string();
}

bool CPortList::SendingPortRecovering(std::string_view name) const {
    std::lock_guard list(listMutex_);
    const CPort* port = SendingPortLocked(name);
    return port != nullptr && port->NeedsRecovery();
}

// The named port, or else the last one listed: with COM1 and COM2, a request for COM9 gives COM2.
// The caller holds Guard or listMutex_, as for FindLocked.
CPort* CPortList::SendingPortLocked(std::string_view name) const {
    // Calling back() on an empty vector is undefined, so an empty list must be ruled out first.
    if (ports_.empty()) {
        return nullptr;
    }
    CPort* port = FindLocked(name);
    return port != nullptr ? port : ports_.back().port.get();
}

}  // namespace revovu
