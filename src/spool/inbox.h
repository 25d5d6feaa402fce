// The inbox spooler: a thread that polls every usable port at the inbox interval, hands each
// stored message to the message-received notification and deletes those the host took; and
// the hand-over of messages the devices push.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "device/stored_message.h"
#include "platform/dispatching_wait.h"
#include "spool/delivery_thread.h"
#include "spool/part_joining.h"
#include "spool/spool_clock.h"
#include "spool/spooler_control.h"

namespace revovu {

class CPort;
class CPortList;
class CSpoolerBase;

// The interval when none is set.
inline constexpr uint32_t kDefaultInboxInterval = 20;

class CInbox : public CSpoolerControl {
  public:
    CInbox(CSpoolerBase& owner, CPortList& ports, SpoolClock& clock);
    CInbox(const CInbox&) = delete;
    CInbox& operator=(const CInbox&) = delete;
    ~CInbox();

    // The first poll follows one interval after starting.
    void Start();
    void Stop();

    // The running thread waits the new interval from now on.
    void SetInterval(uint32_t seconds);
    uint32_t Interval() const { return interval_.load(); }
    // The "Inbox Replace CR LF" setting.
    void SetReplaceCrLf(bool replace) { replaceCrLf_ = replace; }
    bool ReplaceCrLf() const { return replaceCrLf_.load(); }
    // The "Inbox Join Parts" and "Join Timeout" settings.
    void SetJoinRules(const JoinRules& rules);
    JoinRules Joining() const { return {joinParts_.load(), joinTimeout_.load()}; }

    // Reports the messages of every usable port in list order and ascending store index,
    // deleting each one the host took before the next is reported; the number deleted. The
    // parts of a long message count as one message in the place of its first part, or wait
    // (PlanHandOvers). Polls
    // never overlap: a second caller waits its turn, dispatching its window messages. Asked
    // for while the host is told of a received message or a delivery report (its callback or
    // event handler),
    // which a poll under way waits for, the poll is not awaited: the spooler's thread makes
    // it once the poll under way has ended, stopped or not, and 0 is given.
    int32_t Poll();
    // A message the device pushed: reported (on the delivery thread), never deleted.
    void OnPushedMessage(const StoredMessage& message);
    // Reports what the devices pushed so far and ends the delivery thread; called once the
    // ports are gone.
    void FinishPushedMessages() { pushed_.Stop(); }

  private:
    int32_t PollPorts();
    // What the host is told of from the port's store, parts joined by the settings.
    std::vector<HandOver> PlanPort(CPort& port);
    // True when the host took the message (answered 0); the note goes after its info.
    bool Report(const StoredMessage& message, std::string_view partNote = {});

    CSpoolerBase& owner_;
    CPortList& ports_;
    SpoolClock& clock_;
    std::atomic<uint32_t> interval_{0};
    std::atomic<bool> replaceCrLf_{false};
    std::atomic<bool> joinParts_{true};
    std::atomic<uint32_t> joinTimeout_{kDefaultJoinTimeout};
    // Held for a whole poll: a message is listed, reported and deleted by one poll only.
    Semaphore pollLock_;
    PartArrivals arrivals_;  // under the poll lock
    DeliveryThread pushed_;
};

}  // namespace revovu
