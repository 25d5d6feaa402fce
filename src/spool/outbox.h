// The outbox: the queue of waiting entries with its identifiers, the spooler thread that
// sends every due entry in queue order, and the send of one entry through its port. With
// parallel ports the spooler hands each due entry to the sender of its port instead, and
// the ports send at once, each its own entries in queue order.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "spool/outbox_entry.h"
#include "spool/port_sender.h"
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
    // that went out, and the rest of it is never sent. Entries handed to a port's sender but
    // not begun stay waiting.
    void Stop();
    // Also ends the ports' senders once their entries on the line are reported.
    void EndThread();

    // The last identifier handed out.
    int32_t NextIdentifier() const;
    void SetNextIdentifier(int32_t identifier);
    uint32_t WakeUpSeconds() const { return wakeUpSeconds_.load(); }
    // The "Max Parts" setting: submission refuses a text that would need more parts.
    uint32_t MaxParts() const { return maxParts_.load(); }
    void SetMaxParts(uint32_t maxParts) { maxParts_ = maxParts; }

    // One pass over the queue: sends every due entry in queue order (or hands it to its
    // port's sender) and leaves in wake-up seconds the time to the earliest entry still
    // waiting.
    void Pass();
    // Splits the entry, sends its parts through its port and reports it; true if it was sent.
    bool SendEntry(COutboxEntry& entry);

  private:
    struct Lane;
    // An entry in the queue, and the lane of the port it is handed to (none yet).
    struct Waiting {
        COutboxEntry entry;
        Lane* lane = nullptr;
    };
    using EntryQueue = std::list<Waiting>;
    // One port's sender and the entries handed to it, in queue order.
    struct Lane {
        std::deque<EntryQueue::iterator> handed;
        std::unique_ptr<CPortSender> sender;
    };

    void SendInTurn();
    void HandOutDue();
    Lane& LaneOf(const std::string& port);
    // The next entry handed to that port leaves the queue and is sent; false when none.
    bool SendNext(const std::string& port);
    // Entries handed out and not begun wait in the queue again, for the next pass.
    void TakeBack(Lane& lane);
    void TakeBackAll();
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
    std::map<std::string, Lane> lanes_;  // by the port that sends
    uint64_t changes_ = 0;               // counts additions and removals, so a pass sees changes
    // The earliest send time still to come that the last pass saw: its wake-up ends then.
    std::optional<double> earliestLater_;

    std::atomic<uint32_t> wakeUpSeconds_{kNoWakeUp};
    std::atomic<uint64_t> stops_{0};  // a send that sees it change was stopped
    std::atomic<uint32_t> maxParts_{kDefaultMaxParts};
};

}  // namespace revovu
