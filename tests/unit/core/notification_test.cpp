// The five notifications: callbacks on threads of their own, info texts, the window message
// path to a control, and the progress of every try.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/component.h"
#include "core/control_events.h"
#include "returns_within.h"
#include "spool/outbox_entry.h"
#include "spool/received_message.h"
#include "temp_registry.h"
#include "test_texts.h"

namespace revovu {
namespace {

using namespace std::chrono_literals;

// What the C callbacks saw; they are plain functions, so the record is global.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    // Add fills both lists under one lock, so threads[i] is the thread that made calls[i].
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    int32_t answer = 0;

    void Add(std::string call) {
        {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
            threads.push_back(std::this_thread::get_id());
        }
        // Notifying after the lock is released keeps the woken test from blocking on the mutex
        // again at once.
        changed.notify_all();
    }
    // Waits for at least this many calls, including those already recorded, and gives false after
    // five seconds. Tests need it because an info callback may still be outstanding when the
    // notifying method returns.
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return calls.size() >= count; });
    }
    // The record outlives each test, so calls and the answer of one test would otherwise show up
    // in the next.
    void Clear() {
        std::lock_guard lock(mutex);
        calls.clear();
        threads.clear();
        answer = 0;
    }
};
Seen g_seen;

int32_t Info(int32_t status, const char* text, const char* workstation) {
    g_seen.Add("info " + std::to_string(status) + " [" + text + "] ws=" + workstation);
    // Differs from the answers the tests set for the other callbacks, so an info result handed
    // back in their place would be noticed.
    return 11;
}
int32_t Sent(int32_t id, int32_t type, const char* ws, int32_t status, int32_t protocol,
             int32_t parts, int32_t resend, int32_t duration, double, const char* info) {
    g_seen.Add("sent " + std::to_string(id) + " " + std::to_string(type) + " ws=" + ws + " " +
               std::to_string(status) + " " + std::to_string(protocol) + " " +
               std::to_string(parts) + " " + std::to_string(resend) + " " +
               std::to_string(duration) + " [" + info + "]");
    return g_seen.answer;
}
int32_t Received(int32_t type, const char* from, const char* to, double, const char* text,
                 const char* info) {
    g_seen.Add("received " + std::to_string(type) + " " + from + " " + to + " [" + text + "] [" +
               info + "]");
    return g_seen.answer;
}
int32_t Queued(int32_t type, const char* record, const char* ws, int32_t id) {
    g_seen.Add("queued " + std::to_string(type) + " [" + record + "] ws=" + ws + " " +
               std::to_string(id));
    return 0;
}
int32_t Deleted(int32_t type, const char* ws, int32_t id) {
    g_seen.Add("deleted " + std::to_string(type) + " ws=" + ws + " " + std::to_string(id));
    // A value that no other path here returns, so a 4 from OnMessageDeleted must come from this
    // callback.
    return 4;
}

// Holds the progress callback until the test opens it.
struct ProgressGate {
    std::mutex mutex;
    std::condition_variable opened;
    // Starts open, so Progress passes straight through unless a test closes the gate.
    bool open = true;

    void Set(bool value) {
        {
            std::lock_guard lock(mutex);
            open = value;
        }
        opened.notify_all();
    }
    // Waits without a time limit. A test that closes the gate must open it again, or the thread
    // calling Progress never gets on.
    void Pass() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
    }
};
ProgressGate g_progressGate;

void Progress(int32_t id, int32_t part, int32_t parts, int32_t sent) {
    // Passing the gate before recording means that nothing of a held call appears in g_seen.
    g_progressGate.Pass();
    g_seen.Add("progress " + std::to_string(id) + " " + std::to_string(part) + "/" +
               std::to_string(parts) + " " + std::to_string(sent));
}

// The expected strings in the tests are built from these values. A failed entry also gets protocol
// result 500; other entries have 0.
COutboxEntry Entry(int32_t status, std::string text) {
    COutboxEntry entry;
    entry.messageId = 42;
    entry.destination = "+4917012345";
    entry.workstation = "desk";
    entry.serviceName = "SMS";
    entry.ownNumber = "+49555";
    entry.smsc = "+4917200000";
    entry.status = status;
    entry.protocolResult = status == kEntryFailed ? 500 : 0;
    entry.parts = 2;
    entry.resendAttempts = 1;
    entry.options = 4;
    entry.sendTime = OleDate::FromFields(2024, 3, 5, 7, 8, 9);
    entry.text = std::move(text);
    return entry;
}

class Notifications : public testing::Test {
  protected:
    void SetUp() override { g_seen.Clear(); }
    // Declared before the component, so it is set up first and torn down last, and the component
    // lives entirely within it.
    test::TempRegistry registry_;
    CComponent component_;
};

TEST_F(Notifications, WithoutCallbackOrControlEveryKindGivesMinusOne) {
    COutboxEntry entry = Entry(kEntrySent, "hi");
    ReceivedMessage message;
    EXPECT_EQ(component_.OnMessageSent(&entry), -1);
    EXPECT_EQ(component_.OnMessageQueued(&entry), -1);
    EXPECT_EQ(component_.OnMessageDeleted(&entry), -1);
    EXPECT_EQ(component_.OnMessageReceived(&message), -1);
    EXPECT_EQ(component_.OnInfo(2, "x", ""), -1);
    // A null record gives the same -1 as a missing receiver.
    EXPECT_EQ(component_.OnMessageSent(nullptr), -1);
    EXPECT_EQ(component_.OnMessageReceived(nullptr), -1);
}

TEST_F(Notifications, SentRunsTheCallbackOnItsOwnThreadThenTheShortenedInfoText) {
    component_.RegisterCallbacks(Info, Sent, nullptr);
    // The 3 has to travel from the callback's thread back to the caller, so OnMessageSent waits
    // for the sent callback even though it runs elsewhere.
    g_seen.answer = 3;
    COutboxEntry entry = Entry(kEntrySent, std::string(150, 'a'));
    EXPECT_EQ(component_.OnMessageSent(&entry), 3);
    ASSERT_TRUE(g_seen.WaitFor(2));
    // After the workstation come status 1, protocol result 0, two parts, one resend and a duration
    // of 0. The service centre number reaches the host as the info text.
    EXPECT_EQ(g_seen.calls[0], "sent 42 1 ws=desk 1 0 2 1 0 [SMSC: +4917200000]");
    // Of the 150 characters, 100 are kept, and " ..." marks the cut.
    EXPECT_EQ(g_seen.calls[1], "info 1 [Message to +4917012345 successfully sent: " +
                                   std::string(100, 'a') + " ...] ws=desk");
    EXPECT_NE(g_seen.threads[0], std::this_thread::get_id());
    EXPECT_NE(g_seen.threads[1], std::this_thread::get_id());
}

TEST_F(Notifications, FailedOutcomeUsesTheErrorTextAndKeepsShortTextsWhole) {
    component_.RegisterCallbacks(Info, Sent, nullptr);
    // Exactly 100 characters is the longest text that stays whole, so no " ..." may follow.
    COutboxEntry entry = Entry(kEntryFailed, std::string(100, 'b'));
    component_.OnMessageSent(&entry);
    ASSERT_TRUE(g_seen.WaitFor(2));
    EXPECT_EQ(g_seen.calls[1], "info 1 [Error while sending a message to +4917012345: " +
                                   std::string(100, 'b') + "] ws=desk");
}

TEST_F(Notifications, ReceivedGivesTheHostsAnswerAndAnInfoNamingTheSender) {
    component_.RegisterCallbacks(Info, nullptr, Received);
    ReceivedMessage message;
    // The callback gets the empty sender as it is, hence the two spaces in calls[0]; only the info
    // text puts "an unknown sender" in its place.
    message.originator = "";
    message.recipient = "+49555";
    message.text = "Hallo";
    message.info = " SMSC:;";
    g_seen.answer = 0;
    EXPECT_EQ(component_.OnMessageReceived(&message), 0);
    g_seen.answer = 1;
    message.originator = "+4930";
    EXPECT_EQ(component_.OnMessageReceived(&message), 1);
    // Two messages with two calls each: the received callback at 0 and 2, and its info text after
    // it at 1 and 3.
    ASSERT_TRUE(g_seen.WaitFor(4));
    EXPECT_EQ(g_seen.calls[0], "received 1  +49555 [Hallo] [ SMSC:;]");
    EXPECT_EQ(g_seen.calls[1], "info 1 [A message from an unknown sender was received: Hallo] ws=");
    EXPECT_EQ(g_seen.calls[3], "info 1 [A message from +4930 was received: Hallo] ws=");
}

// The 100 characters of an info text are characters, not bytes: no character is cut in two.
TEST_F(Notifications, InfoTextsShortenTextsByCharacters) {
    component_.RegisterCallbacks(Info, nullptr, Received);
    using test::Repeated;
    ReceivedMessage message;
    message.originator = "+4930";
    // 100 characters of two bytes are 200 bytes in UTF-8, so a limit counted in bytes would cut
    // this text in half.
    message.text = Repeated("\u00FC", 100);
    component_.OnMessageReceived(&message);
    // One character over the limit. Each takes four bytes in UTF-8, so the text of 404 bytes is
    // cut after 400, between two characters.
    message.text = Repeated("\U0001F600", 101);
    component_.OnMessageReceived(&message);
    ASSERT_TRUE(g_seen.WaitFor(4));
    EXPECT_EQ(g_seen.calls[1],
              "info 1 [A message from +4930 was received: " + Repeated("\u00FC", 100) + "] ws=");
    EXPECT_EQ(g_seen.calls[3], "info 1 [A message from +4930 was received: " +
                                   Repeated("\U0001F600", 100) + " ...] ws=");
}

TEST_F(Notifications, ReceivedInfoNamesAnUnknownLanguageTable) {
    component_.RegisterCallbacks(Info, nullptr, Received);
    ReceivedMessage message;
    message.originator = "+4930";
    message.text = std::string(120, 'h');
    // The note about the table follows the shortened text and is not counted in its 100
    // characters.
    message.unknownLanguage = 6;
    EXPECT_EQ(component_.OnMessageReceived(&message), 0);
    ASSERT_TRUE(g_seen.WaitFor(2));
    EXPECT_EQ(g_seen.calls[1],
              "info 1 [A message from +4930 was received: " + std::string(100, 'h') +
                  " ... (national language table 6 unknown: read with the "
                  "default alphabet)] ws=");
}

TEST_F(Notifications, QueuedIsNotAwaitedAndItsInfoFollowsThroughTheInfoCallback) {
    int32_t registered = component_.RegisterQueuedCallback(Queued);
    EXPECT_EQ(registered, 8);
    // The result is a sum over the registered callbacks. 13 still contains the 8 from the line
    // before, so this call leaves the queued callback in place and adds 5 for the other two.
    EXPECT_EQ(component_.RegisterCallbacks(Info, nullptr, Received), 13);
    COutboxEntry entry = Entry(kEntryQueued, "a|b");
    EXPECT_EQ(component_.OnMessageQueued(&entry), 0);
    ASSERT_TRUE(g_seen.WaitFor(2));
    // The fields are service, destination, own number, send time, options and text. 05032024070809
    // is 5 March 2024, 07:08:09. The text comes last, so the "|" inside "a|b" can stand as it is.
    EXPECT_EQ(g_seen.calls[0], "queued 1 [SMS|+4917012345|+49555|05032024070809|4|a|b] ws=desk 42");
    EXPECT_EQ(g_seen.calls[1],
              "info 1 [Message to +4917012345 transmitted to the outbox: a|b] ws=desk");
}

TEST_F(Notifications, DeletedGivesTheCallbacksResult) {
    EXPECT_EQ(component_.RegisterDeletedCallback(Deleted), 16);
    COutboxEntry entry = Entry(kEntryQueued, "x");
    EXPECT_EQ(component_.OnMessageDeleted(&entry), 4);
    ASSERT_TRUE(g_seen.WaitFor(1));
    EXPECT_EQ(g_seen.calls[0], "deleted 1 ws=desk 42");
    // A null pointer removes the callback, and with no other registered the sum is 0 again.
    EXPECT_EQ(component_.RegisterDeletedCallback(nullptr), 0);
}

// The outbox tells of a try while it holds the port: the host's progress callback is not
// called there but on a thread of its own, in order, and all of an entry's progress reaches
// the host before its outcome.
TEST_F(Notifications, ProgressGoesOutOnAThreadOfItsOwnBeforeTheOutcome) {
    component_.RegisterCallbacks(nullptr, Sent, nullptr);
    component_.SetProgressCallback(Progress);
    COutboxEntry entry = Entry(kEntrySent, "x");
    // Closed before the first try is told, so the host's callback is stuck for as long as the test
    // likes.
    g_progressGate.Set(false);
    // If these calls ran the callback themselves, they would hang at the closed gate. They have to
    // return with the progress merely handed over.
    test::ReturnsWithin(10s, [&] {
        component_.OnPartTried(entry, 1, 2, false);
        component_.OnPartTried(entry, 1, 2, true);
        component_.OnPartTried(entry, 2, 2, true);
    });
    // The outcome waits for the progress, and the progress waits for the gate that this thread
    // opens, so calling OnMessageSent here directly would never return.
    std::thread outcome([&] { component_.OnMessageSent(&entry); });
    std::this_thread::sleep_for(100ms);  // an outcome that did not wait would be told by now
    g_progressGate.Set(true);
    outcome.join();
    component_.SetProgressCallback(nullptr);
    ASSERT_TRUE(g_seen.WaitFor(4));
    // The last number is the flag of the try: part 1 fails once (0) and then succeeds (1), and
    // both tries are told.
    EXPECT_EQ(g_seen.calls[0], "progress 42 1/2 0");
    EXPECT_EQ(g_seen.calls[1], "progress 42 1/2 1");
    EXPECT_EQ(g_seen.calls[2], "progress 42 2/2 1");
    // The outcome was started while all three progress calls were still held, so its place at the
    // end shows that it waited for them.
    EXPECT_TRUE(g_seen.calls[3].starts_with("sent 42 ")) << g_seen.calls[3];
    EXPECT_NE(g_seen.threads[0], std::this_thread::get_id());
}

// A deleted callback that deletes another waiting entry causes a notification of its own
// kind: it runs within the one that called the callback, which holds the kind's lock.
CComponent* g_component = nullptr;
int32_t DeletedDeletesTheNext(int32_t, const char*, int32_t id) {
    g_seen.Add("deleted " + std::to_string(id));
    // Only entry 1 deletes another, so the nesting ends after one level: the call for entry 2 just
    // records itself and returns.
    if (id == 1) {
        g_component->outbox().DeleteWaiting(2, "");
    }
    return 0;
}

TEST_F(Notifications, ADeletedCallbackMayDeleteAnotherEntry) {
    g_component = &component_;
    component_.RegisterDeletedCallback(DeletedDeletesTheNext);
    for (int32_t id : {1, 2}) {
        COutboxEntry entry = Entry(kEntryQueued, "x");
        entry.messageId = id;
        component_.outbox().Queue(&entry);
    }
    int32_t removed = -1;
    // If the nested notification waited for a lock held by the outer one, this call would never
    // end. The time limit turns that into a failure.
    test::ReturnsWithin(10s, [&] { removed = component_.outbox().DeleteWaiting(1, ""); });
    component_.RegisterDeletedCallback(nullptr);
    // The result counts the entry this call deleted, not the one its callback deleted. That both
    // are gone shows in the waiting count of 0.
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(component_.outbox().WaitingCount(), 0);
    // No WaitFor is needed, because deleting waits for its callback. Entry 1 comes first as the
    // callback records itself before it deletes entry 2.
    EXPECT_EQ(g_seen.calls, (std::vector<std::string>{"deleted 1", "deleted 2"}));
}

TEST_F(Notifications, TextsReachTheHostAsUtf8) {
    component_.RegisterCallbacks(Info, nullptr, nullptr);
    component_.OnInfo(2, "Gr\u00FC\u00DF \u20AC", "");
    ASSERT_TRUE(g_seen.WaitFor(1));
    // The expected text is spelled out in bytes, so it checks the UTF-8 itself: two bytes each for
    // the umlaut and the sharp s, three for the euro sign.
    EXPECT_EQ(g_seen.calls[0], "info 2 [Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC] ws=");
}

// A control that records its events.
class RecordingControl : public ControlEvents {
  public:
    // The lists have no lock: the events are meant to fire on the window's thread, which in these
    // tests is also the one that reads them. The recorded thread ids let a test check that.
    void MessageSent(int32_t id, int32_t, const std::string& ws, int32_t status, int32_t, int32_t,
                     int32_t, int32_t, double, const std::string& info) override {
        events.push_back("MessageSent " + std::to_string(id) + " " + ws + " " +
                         std::to_string(status) + " " + info);
        threads.push_back(std::this_thread::get_id());
    }
    void MessageIncoming(int32_t, const std::string& from, const std::string&, double,
                         const std::string& text, const std::string&) override {
        events.push_back("MessageIncoming " + from + " " + text);
        threads.push_back(std::this_thread::get_id());
    }
    void MessageInfo(int32_t status, const std::string& text, const std::string&) override {
        events.push_back("MessageInfo " + std::to_string(status) + " " + text);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
};

TEST_F(Notifications, WithoutCallbacksTheControlsEventsFireOnTheWindowThread) {
    auto control = std::make_shared<RecordingControl>();
    // Set before the start, since the start itself already sends the message about missing
    // devices.
    SetActiveControl(control);
    component_.SyncInit();
    // Starting without ports says so first.
    ASSERT_EQ(control->events.size(), 1u);
    EXPECT_EQ(control->events[0],
              "MessageInfo 2 Attention: No devices could be initialized. Probably no messages "
              "can be sent or received.");
    // Drops the start message, so that the indexes below count from the sent event.
    control->events.clear();
    control->threads.clear();
    COutboxEntry entry = Entry(kEntrySent, std::string(120, 'c'));
    // 99 stands for "not returned yet"; the notification itself gives 0 or -1 here.
    std::atomic<int32_t> result{99};
    std::thread spooler([&] { result = component_.OnMessageSent(&entry); });
    // The spooler's call is handled on this thread when it processes its messages. Joining first
    // would leave both threads waiting for each other.
    while (result == 99) {
        ProcessMessages(10ms);
    }
    spooler.join();
    // With a control in place the result is 0, not the -1 for having no receiver.
    EXPECT_EQ(result, 0);
    component_.OnMessageQueued(&entry);  // same thread: handled at once
    component_.SyncExit();
    WithdrawControl(control.get());

    // At least the sent event, its info text and the info text for the queued entry.
    ASSERT_GE(control->events.size(), 3u);
    EXPECT_EQ(control->events[0], "MessageSent 42 desk 1 SMSC: +4917200000");
    EXPECT_EQ(control->events[1], "MessageInfo 1 Message to +4917012345 successfully sent: " +
                                      std::string(100, 'c') + " ...");
    // The queued handler appends the whole text.
    EXPECT_EQ(
        control->events.back(),
        "MessageInfo 1 Message to +4917012345 transmitted to the outbox: " + std::string(120, 'c'));
    for (auto id : control->threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

// A control whose handler queues a message when it hears of one being queued: the handler
// runs on the queueing thread (its window's) while that queueing holds the queued lock.
class QueueingControl : public RecordingControl {
  public:
    explicit QueueingControl(CComponent& component) : component_(component) {}
    void MessageInfo(int32_t status, const std::string& text, const std::string& ws) override {
        // Records before queueing, so that the event for "first" stands ahead of the nested one
        // for "again".
        RecordingControl::MessageInfo(status, text, ws);
        // Reacts to the text "first" alone. The message about "again" does not match, so the
        // handler does not keep on queueing.
        if (text.find("transmitted to the outbox: first") != std::string::npos) {
            COutboxEntry again = Entry(kEntryQueued, "again");
            component_.outbox().Queue(&again);
        }
    }

  private:
    CComponent& component_;
};

TEST_F(Notifications, AControlMayQueueWhenToldOfQueueing) {
    auto control = std::make_shared<QueueingControl>(component_);
    SetActiveControl(control);
    // The nested Queue call runs on the thread that is still inside the outer one. If it could not
    // enter again, the thread would wait for itself, and the time limit ends that.
    test::ReturnsWithin(10s, [&] {
        component_.SyncInit();  // this thread owns the message window
        COutboxEntry entry = Entry(kEntryQueued, "first");
        component_.outbox().Queue(&entry);
        component_.SyncExit();
    });
    WithdrawControl(control.get());
    ASSERT_GE(control->events.size(), 2u);
    EXPECT_EQ(control->events.back(),
              "MessageInfo 1 Message to +4917012345 transmitted to the outbox: again");
    // Both entries are still waiting: the nested one was really queued, and stopping has not
    // removed either.
    EXPECT_EQ(component_.outbox().WaitingCount(), 2);
}

TEST_F(Notifications, AWithdrawnControlIsNeverReached) {
    // Started before the control is set, so the start message cannot reach it and its event list
    // has to stay empty to the end.
    component_.SyncInit();
    auto control = std::make_shared<RecordingControl>();
    SetActiveControl(control);
    WithdrawControl(control.get());
    COutboxEntry entry = Entry(kEntrySent, "x");
    // The same result as if no control had ever been set, although the message window exists.
    EXPECT_EQ(component_.OnMessageSent(&entry), -1);
    component_.SyncExit();
    EXPECT_TRUE(control->events.empty());
}

TEST_F(Notifications, WindowHandlersRefuseNullRecordsAndMissingControls) {
    // The first parameter carries the address of the record, so 0 is a null record.
    EXPECT_EQ(component_.HandleWindowMessage(kWmMessageSent, 0, 0), -1);
    EXPECT_EQ(component_.HandleWindowMessage(kWmMessageDeleted, 0, 0), -1);
    // The handler is called directly and not through the message queue, so a record on the stack
    // lives long enough.
    DeletedRecord deleted{1, "", 3};
    // Without a control a deleted record still counts as handled and gives 0, while the info
    // record below gives -1.
    EXPECT_EQ(
        component_.HandleWindowMessage(kWmMessageDeleted, reinterpret_cast<intptr_t>(&deleted), 0),
        0);
    InfoRecord info{1, "x", ""};
    EXPECT_EQ(component_.HandleWindowMessage(kWmMessageInfo, reinterpret_cast<intptr_t>(&info), 0),
              -1);
}

}  // namespace
}  // namespace revovu
