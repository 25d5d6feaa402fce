#include "spool/outbox.h"

#include <algorithm>
#include <limits>

#include "device/port.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "spool/outgoing_parts.h"
#include "spool/part_sending.h"
#include "spool/port_list.h"
#include "spool/splitter.h"
#include "spool/spooler_base.h"

namespace revovu {
namespace {

constexpr double kSecondsPerDay = 86400.0;
// Keeps a difference of whole seconds from coming out a hair below them.
constexpr double kSecondsRounding = 5.787037037037037e-6;

void StoreOutboxIndex(int32_t identifier) {
    if (auto key = reg::Key::Create(reg::Root::LocalMachine, kComponentKey)) {
        key->WriteNumber("Outbox Index", static_cast<uint32_t>(identifier));
    }
}

}  // namespace

COutbox::COutbox(CSpoolerBase& owner, CPortList& ports, CNbsHeader& nbs, SpoolClock& clock)
    : CSpoolerControl(
          clock, [this] { Pass(); },
          [this]() -> std::optional<std::chrono::milliseconds> {
              const uint32_t seconds = wakeUpSeconds_.load();
              if (seconds == kNoWakeUp) {
                  return std::nullopt;
              }
              return std::chrono::seconds(seconds);
          }),
      owner_(owner),
      ports_(ports),
      nbs_(nbs),
      clock_(clock) {}

COutbox::~COutbox() {
    EndThread();
}

void COutbox::EndThread() {
    thread_.End();
    std::map<std::string, Lane> lanes;
    {
        std::lock_guard lock(queueMutex_);
        TakeBackAll();
        lanes.swap(lanes_);
    }
    for (auto& [port, lane] : lanes) {
        lane.sender->End();
    }
}

int32_t COutbox::NextIdentifier() const {
    std::lock_guard lock(idMutex_);
    return nextId_;
}

void COutbox::SetNextIdentifier(int32_t identifier) {
    std::lock_guard lock(idMutex_);
    nextId_ = identifier;
}

// The counter wraps to 1 before it reaches the largest identifier; a counter read as zero or
// negative starts again at 1, so every identifier handed out is positive.
int32_t COutbox::TakeIdentifier() {
    int32_t identifier = 0;
    uint64_t ticket = 0;
    {
        std::lock_guard lock(idMutex_);
        const int64_t next = static_cast<int64_t>(nextId_) + 1;
        nextId_ = (next < 1 || next >= std::numeric_limits<int32_t>::max())
                      ? 1
                      : static_cast<int32_t>(next);
        identifier = nextId_;
        ticket = ++identifiersHandedOut_;
    }
    StoreCounter(ticket);
    return identifier;
}

// A write to the store takes milliseconds: one write stores the counter for every queuer
// that waited for it, and the value stored is always the latest.
void COutbox::StoreCounter(uint64_t ticket) {
    std::lock_guard store(storeMutex_);
    if (storedTicket_ >= ticket) {
        return;
    }
    int32_t latest = 0;
    uint64_t latestTicket = 0;
    {
        std::lock_guard lock(idMutex_);
        latest = nextId_;
        latestTicket = identifiersHandedOut_;
    }
    StoreOutboxIndex(latest);
    storedTicket_ = latestTicket;
}

int32_t COutbox::Queue(const COutboxEntry* given) {
    if (given == nullptr) {
        return -1;
    }
    COutboxEntry entry(*given);
    if (entry.messageId < 1) {
        entry.messageId = TakeIdentifier();
    }
    entry.ownNumber = ports_.OwnNumber(entry.portName);
    // Reported before it joins the queue, with the outbox lock free: the host's handler may
    // call back into the outbox, and the queued report must come before the outcome.
    owner_.OnMessageQueued(&entry);
    const int32_t identifier = entry.messageId;
    bool seenByPlannedPass = false;
    {
        std::lock_guard lock(queueMutex_);
        // Due no earlier than the entry the spooler waits for, it is seen by the pass that
        // wait ends in: no pass over every waiting entry for each one queued.
        seenByPlannedPass = earliestLater_ && entry.sendTime.value() >= *earliestLater_;
        queue_.push_back({std::move(entry)});
        ++changes_;
    }
    if (!seenByPlannedPass) {
        thread_.RunNow();
    }
    return identifier;
}

int32_t COutbox::DeleteWaiting(int32_t messageId, const std::string& workstation) {
    EntryQueue removed;
    {
        std::lock_guard lock(queueMutex_);
        for (auto it = queue_.begin(); it != queue_.end();) {
            const bool matches = (messageId == -1 || it->entry.messageId == messageId) &&
                                 (workstation.empty() || it->entry.workstation == workstation);
            if (!matches) {
                ++it;
                continue;
            }
            if (it->lane != nullptr) {
                std::erase(it->lane->handed, it);
                it->lane = nullptr;
            }
            auto next = std::next(it);
            removed.splice(removed.end(), queue_, it);
            ++changes_;
            if (messageId != -1) {
                break;
            }
            it = next;
        }
    }
    // Reported with the outbox lock free, for the same reason as queueing.
    for (Waiting& waiting : removed) {
        owner_.OnMessageDeleted(&waiting.entry);
    }
    return static_cast<int32_t>(removed.size());
}

int32_t COutbox::WaitingCount() {
    std::lock_guard lock(queueMutex_);
    return static_cast<int32_t>(queue_.size());
}

void COutbox::Start() {
    if (Stopped()) {
        // Set before the thread can see the spooler running, so its first wait is not the
        // one a pass before the last stop left.
        wakeUpSeconds_ = 0;  // a pass follows at once
    }
    if (Resume()) {
        thread_.Wake();
    }
}

void COutbox::Stop() {
    ++stops_;
    Halt();
    {
        std::lock_guard lock(queueMutex_);
        TakeBackAll();
    }
    wakeUpSeconds_ = kNoWakeUp;
    thread_.RunNow();
}

void COutbox::LowerWakeUp(const COutboxEntry& entry, const OleDate& now) {
    earliestLater_ =
        std::min(earliestLater_.value_or(entry.sendTime.value()), entry.sendTime.value());
    const double seconds =
        (entry.sendTime.value() - now.value()) * kSecondsPerDay + kSecondsRounding;
    const uint32_t until =
        seconds >= kMaxWakeUpSeconds ? kMaxWakeUpSeconds : static_cast<uint32_t>(seconds);
    uint32_t current = wakeUpSeconds_.load();
    while (until < current && !wakeUpSeconds_.compare_exchange_weak(current, until)) {
    }
}

void COutbox::Pass() {
    if (ports_.Parallel()) {
        HandOutDue();
    } else {
        SendInTurn();
    }
}

// Due entries leave the queue one at a time and are sent with the outbox lock free. When the
// queue changed meanwhile the walk starts again at its head, else it goes on after the entry.
void COutbox::SendInTurn() {
    wakeUpSeconds_ = kNoWakeUp;
    std::unique_lock lock(queueMutex_);
    earliestLater_.reset();
    OleDate now = clock_.Now();
    auto it = queue_.begin();
    while (it != queue_.end()) {
        if (it->lane != nullptr) {
            ++it;  // a port's sender has it, from before the ports were switched
            continue;
        }
        if (it->entry.sendTime.value() > now.value()) {
            LowerWakeUp(it->entry, now);
            ++it;
            continue;
        }
        if (ports_.SendingPortRecovering(it->entry.portName)) {
            ++it;  // waits for its port to come back, which runs a pass
            continue;
        }
        const auto next = std::next(it);
        EntryQueue taken;
        taken.splice(taken.end(), queue_, it);
        const uint64_t seen = ++changes_;
        COutboxEntry& entry = taken.front().entry;
        entry.status = kEntrySending;
        lock.unlock();
        owner_.BeforeSend(entry);
        SendEntry(entry);
        lock.lock();
        if (thread_.Stopped()) {
            return;
        }
        if (changes_ != seen) {
            now = clock_.Now();
            it = queue_.begin();
        } else {
            it = next;
        }
    }
}

// Due entries stay in the queue, handed to their port's sender, which takes them out one at a
// time: until then they count as waiting and can be deleted, and a stop leaves them there.
void COutbox::HandOutDue() {
    wakeUpSeconds_ = kNoWakeUp;
    std::lock_guard lock(queueMutex_);
    earliestLater_.reset();
    if (thread_.Stopped()) {
        return;
    }
    const OleDate now = clock_.Now();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->lane != nullptr) {
            continue;
        }
        if (it->entry.sendTime.value() > now.value()) {
            LowerWakeUp(it->entry, now);
            continue;
        }
        if (ports_.SendingPortRecovering(it->entry.portName)) {
            continue;  // waits for its port to come back, which runs a pass
        }
        Lane& lane = LaneOf(ports_.SendingPortName(it->entry.portName));
        lane.handed.push_back(it);
        it->lane = &lane;
        lane.sender->Wake();
    }
}

COutbox::Lane& COutbox::LaneOf(const std::string& port) {
    Lane& lane = lanes_[port];
    if (!lane.sender) {
        lane.sender = std::make_unique<CPortSender>([this, port] { return SendNext(port); });
    }
    return lane;
}

bool COutbox::SendNext(const std::string& port) {
    std::unique_lock lock(queueMutex_);
    const auto found = lanes_.find(port);
    if (thread_.Stopped() || found == lanes_.end() || found->second.handed.empty()) {
        return false;
    }
    Lane& lane = found->second;
    const EntryQueue::iterator next = lane.handed.front();
    if (ports_.SendingPortRecovering(next->entry.portName)) {
        TakeBack(lane);  // its port's return runs a pass, which hands them out again
        return false;
    }
    lane.handed.pop_front();
    EntryQueue taken;
    taken.splice(taken.end(), queue_, next);
    ++changes_;
    COutboxEntry& entry = taken.front().entry;
    entry.status = kEntrySending;
    lock.unlock();
    owner_.BeforeSend(entry);
    SendEntry(entry);
    return true;
}

void COutbox::TakeBack(Lane& lane) {
    for (const EntryQueue::iterator& waiting : lane.handed) {
        waiting->lane = nullptr;
    }
    lane.handed.clear();
}

void COutbox::TakeBackAll() {
    for (auto& [port, lane] : lanes_) {
        TakeBack(lane);
    }
}

bool COutbox::SendEntry(COutboxEntry& entry) {
    const uint64_t stopsBefore = stops_.load();
    const bool usable = ports_.RunOnSendingPort(
        entry.portName, [&](CPort& port) { SplitAndSend(entry, port, stopsBefore); });
    if (!usable) {
        entry.status = kEntryFailed;  // nothing tried, the protocol result unchanged
    }
    owner_.OnMessageSent(&entry);
    return entry.status == kEntrySent;
}

void COutbox::SplitAndSend(COutboxEntry& entry, CPort& port, uint64_t stopsBefore) {
    const OutgoingParts parts = MakeOutgoingParts(
        entry, port.CurrentMessageFormat() == kFormatPdu, nbs_, [&](const std::string& line) {
            port.LogCom("Split(" + port.GetPortName() + "): " + line);
        });
    entry.parts = parts.count;
    SubmitForm form{.smsc = entry.smsc,
                    .eightBit = (entry.options & kOptionHex) != 0,
                    .flash = (entry.options & kOptionFlash) != 0,
                    .notification = (entry.options & kOptionNotification) != 0,
                    .coding = PartCoding(entry),
                    .statusReport = (entry.options & kOptionStatusReport) != 0};
    const int32_t count = static_cast<int32_t>(parts.texts.size());
    SendParts(
        entry, parts.texts,
        [&](int32_t number, const std::string& part, int32_t& errorCode) {
            form.header = parts.HeaderOf(number);
            int32_t reference = -1;
            const bool sent =
                port.SendMessage(entry.destination, part, &reference, &errorCode, form) == 1;
            if (sent && form.statusReport) {
                owner_.reports().Remember(port.GetPortName(), reference, entry.messageId, number,
                                          count);
            }
            owner_.OnPartTried(entry, number, count, sent);
            return sent;
        },
        clock_, [&] { return stops_.load() != stopsBefore; });
}

}  // namespace revovu
