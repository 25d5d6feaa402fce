#include "spool/inbox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "device/port.h"
#include "spool/dispatching_guard.h"
#include "spool/host_call.h"
#include "spool/message_making.h"
#include "spool/port_list.h"
#include "spool/spooler_base.h"

namespace revovu {
namespace {

// Every message at an index the listing gives, in ascending index, the first record of an
// index only. Devices number their stores from 0 or from 1, so the listing, not the store
// size, says which indexes there are; walking it also keeps a store size the device
// misreports from making the poll run for ever. The store size is the one the listing read
// just before it.
std::vector<StoredMessage> ReadStore(CPort& port) {
    if ((port.GetState() & kPortUnusable) != 0 || port.ListMessages() == 0 ||
        port.ListedStoreSize() < 1) {
        return {};
    }
    std::vector<StoredMessage> stored;
    for (const StoredMessage& message : port.MessageList()) {
        if (message.index >= 0) {
            stored.push_back(message);
        }
    }
    std::stable_sort(
        stored.begin(), stored.end(),
        [](const StoredMessage& a, const StoredMessage& b) { return a.index < b.index; });
    stored.erase(std::unique(stored.begin(), stored.end(),
                             [](const StoredMessage& a, const StoredMessage& b) {
                                 return a.index == b.index;
                             }),
                 stored.end());
    return stored;
}

}  // namespace

CInbox::CInbox(CSpoolerBase& owner, CPortList& ports, SpoolClock& clock)
    : CSpoolerControl(
          clock, [this] { Poll(); },
          [this]() -> std::optional<std::chrono::milliseconds> {
              // An interval of 0 would poll without pause.
              const uint32_t seconds = interval_.load();
              return std::chrono::seconds(seconds != 0 ? seconds : kDefaultInboxInterval);
          }),
      owner_(owner),
      ports_(ports),
      clock_(clock) {}

CInbox::~CInbox() {
    thread_.End();
}

void CInbox::Start() {
    if (Resume()) {
        thread_.Wake();  // the first poll one interval from now
    }
}

void CInbox::Stop() {
    Halt();
    thread_.Wake();
}

void CInbox::SetInterval(uint32_t seconds) {
    interval_ = seconds;
    thread_.Wake();
}

void CInbox::SetJoinRules(const JoinRules& rules) {
    joinParts_ = rules.join;
    joinTimeout_ = rules.timeout;
}

bool CInbox::Report(const StoredMessage& message, std::string_view partNote) {
    ReceivedMessage received = MakeReceivedMessage(message, replaceCrLf_.load());
    received.info += partNote;
    return owner_.OnMessageReceived(&received) == 0;
}

void CInbox::OnPushedMessage(const StoredMessage& message) {
    pushed_.Post([this, message] { Report(message); });
}

int32_t CInbox::Poll() {
    // A poll's own reports (messages and delivery reports) wait for the host's code.
    if (HostCallScope::Within(kReceivedNotification) ||
        HostCallScope::Within(kReportNotification)) {
        thread_.RunNowEvenStopped();
        return 0;
    }
    DispatchingGuard turn(pollLock_);
    return PollPorts();
}

// The port list lock is held for a port's listing and for each deletion, not while the host
// looks at a message: its handler may itself use the ports. The poll lock keeps any other
// poll from listing, reporting or deleting meanwhile.
int32_t CInbox::PollPorts() {
    int32_t deleted = 0;
    for (const CPortList::PortHandle& port : ports_.PollOrder()) {
        std::vector<HandOver> handOvers;
        std::vector<MatchedReport> reports;
        ports_.RunIfListed(port, [&](CPort& listed) {
            handOvers = PlanPort(listed);
            reports = owner_.reports().TakeListed(listed);
        });
        for (const HandOver& handOver : handOvers) {
            if (!Report(handOver.message, handOver.partNote)) {
                continue;
            }
            ports_.RunIfListed(port, [&](CPort& listed) {
                for (int32_t index : handOver.indexes) {
                    deleted += listed.DeleteMessage(index) == 1 ? 1 : 0;
                }
            });
        }
        deleted += owner_.reports().Deliver(port, reports);
    }
    return deleted;
}

// A store with every place taken cannot receive the parts still missing.
std::vector<HandOver> CInbox::PlanPort(CPort& port) {
    const std::vector<StoredMessage> stored = ReadStore(port);
    const bool full =
        !stored.empty() && std::cmp_greater_equal(stored.size(), port.ListedStoreSize());
    const OleDate now = clock_.Now();
    return PlanHandOvers(arrivals_.Note(port.GetPortName(), stored, now), now, Joining(), full);
}

}  // namespace revovu
