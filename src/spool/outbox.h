// The outbox: the queue of waiting entries with its identifiers, the spooler thread that
// sends every due entry in queue order, and the send of one entry through its port.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "spool/outbox_entry.h"
#include "spool/spool_clock.h"
#include "spool/spooler_control.h"

namespace revovu {

class CNbsHeader;
class CPort;
class CPortList;
class CSpoolerBase;

// Wake-up seconds that mean "not until woken".
inline constexpr uint32_t kNoWakeUp = 0xFFFFFFFF;
// The spooler looks at the queue at least once a day.
inline constexpr uint32_t kMaxWakeUpSeconds = 86400;
// The most parts of one message when "Max Parts" is missing or 0: the most a concatenated
// message can have.
inline constexpr uint32_t kDefaultMaxParts = 255;

class COutbox : public CSpoolerControl {
  public:
    // The owner's notification slots report every entry; ports send them.
    COutbox(CSpoolerBase& owner, CPortList& ports, CNbsHeader& nbs, SpoolClock& clock);
    COutbox(const COutbox&) = delete;
    COutbox& operator=(const COutbox&) = delete;
    ~COutbox();

    // A copy of the entry is queued; its identifier, or -1 for no entry. An identifier below
    // 1 is replaced by the next one of the counter, which is stored as "Outbox Index".
    int32_t Queue(const COutboxEntry* entry);
    // Removes waiting entries (identifier -1 and an empty workstation match any) and reports
    // each as deleted; their number. A given identifier removes its first match only.
    int32_t DeleteWaiting(int32_t messageId, const std::string& workstation);
    int32_t WaitingCount();

    void Start();
    // An entry being sent ends after the try on the line; it is reported failed with the parts
    // that went out, and the rest of it is never sent.
    void Stop();

    // The last identifier handed out.
    int32_t NextIdentifier() const;
    void SetNextIdentifier(int32_t identifier);
    uint32_t WakeUpSeconds() const { return wakeUpSeconds_.load(); }
    // The "Max Parts" setting: submission refuses a text that would need more parts.
    uint32_t MaxParts() const { return maxParts_.load(); }
    void SetMaxParts(uint32_t maxParts) { maxParts_ = maxParts; }

    // One pass over the queue: sends every due entry in queue order and leaves in wake-up
    // seconds the time to the earliest entry still waiting.
    void Pass();
    // Splits the entry, sends its parts through its port and reports it; true if it was sent.
    bool SendEntry(COutboxEntry& entry);

  private:
    using EntryQueue = std::list<COutboxEntry>;
    int32_t TakeIdentifier();
    void StoreCounter(uint64_t ticket);
    void LowerWakeUp(const COutboxEntry& entry, const OleDate& now);
    void SplitAndSend(COutboxEntry& entry, CPort& port, uint64_t stopsBefore);

    CSpoolerBase& owner_;
    CPortList& ports_;
    CNbsHeader& nbs_;
    SpoolClock& clock_;

    mutable std::mutex idMutex_;
    int32_t nextId_ = 0;
    uint64_t identifiersHandedOut_ = 0;
    std::mutex storeMutex_;  // taken before idMutex_
    uint64_t storedTicket_ = 0;

    std::mutex queueMutex_;  // the outbox lock; never held while a port is used or reported to
    EntryQueue queue_;
    uint64_t changes_ = 0;  // counts additions and removals, so a pass sees changes

    std::atomic<uint32_t> wakeUpSeconds_{kNoWakeUp};
    std::atomic<uint64_t> stops_{0};  // a send that sees it change was stopped
    std::atomic<uint32_t> maxParts_{kDefaultMaxParts};
};

}  // namespace revovu
