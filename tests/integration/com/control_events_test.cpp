// The control's events as a host that pumps its messages sees them, with a modem behind the
// component: every advised sink gets every event in the order of advising, on the thread
// that called SyncInit; Unadvise and the control's release end them; a received callback
// takes the message instead of the event.
#include <thread>

#include "com_host.h"
#include "sim_process.h"

namespace revovu::test {
namespace {

// Each test runs against a simulated modem with SyncInit already called on the test's own thread.
// Events are delivered there only while the test pumps messages, so nothing arrives between calls
// to PumpUntil. The sinks keep references to server_ and log_, which belong to the base class and
// are therefore constructed before them and destroyed after them.
class ControlEvents : public ComHost {
  protected:
    void SetUp() override {
        // The services are read by Load, so the port has to be in the configuration by then.
        Configure(DeviceConfiguration(sim_.port()));
        Load();
        control_ = CreateControl();
        ASSERT_NE(control_, nullptr);
        LONG result = -1;
        ASSERT_EQ(control_->SyncInit(0, &result), S_OK);
        ASSERT_EQ(result, 0);
    }
    void TearDown() override {
        // A test that releases the control itself sets control_ to null so that it is not released
        // a second time here.
        if (control_ != nullptr) {
            LONG result = 0;
            control_->SyncExit(0, &result);
            EXPECT_EQ(control_->Release(), 0u);
        }
        // Problems found inside Invoke are only collected there and reported here. A sink starts
        // with one reference of its own, so a count of 1 means the control has given back all it
        // took.
        for (RecordingSink* sink : {&first_, &second_}) {
            EXPECT_EQ(sink->problems, std::vector<std::string>{});
            EXPECT_EQ(sink->references(), 1u) << "the control let every sink go";
        }
    }

    // Gives the status of handing the message over. 0 does not mean that it was sent: that follows
    // later as a MessageSent event, which the tests await with SentReached.
    LONG Send(const std::u16string& text) {
        int32_t index = 0;
        LONG result = -1;
        EXPECT_EQ(control_->MessageSend(&index, nullptr, Text(u"+4917012345"), nullptr, 0, 0,
                                        Text(text), &result),
                  S_OK);
        return result;
    }
    // Tests pass the sink advised last: sinks are served in advising order, so once it has the
    // event, the earlier ones have been called too.
    bool SentReached(int sink, size_t count) {
        return PumpUntil([&] { return log_.Of(sink, DISPID_MessageSent).size() >= count; });
    }

    SimProcess sim_;
    IPVICtl* control_ = nullptr;
    RecordingSink first_{server_, log_, 1};
    RecordingSink second_{server_, log_, 2};
};

TEST_F(ControlEvents, EverySinkGetsEveryEventInAdvisingOrderOnTheSyncInitThread) {
    Advise(*control_, first_);
    Advise(*control_, second_);
    const std::thread::id host = std::this_thread::get_id();
    std::vector<std::thread::id> firedOn;
    first_.onEvent = [&] { firedOn.push_back(std::this_thread::get_id()); };
    ASSERT_EQ(Send(u"Hello \u00e9"), 0);
    ASSERT_TRUE(SentReached(2, 1)) << "no MessageSent";
    // A sent message gives at least two MessageInfo events, one for the outbox and one for
    // success. Waiting for the second at the last sink leaves complete pairs in the log.
    ASSERT_TRUE(PumpUntil([&] { return log_.Of(2, DISPID_MessageInfo).size() >= 2; }));

    const std::vector<Event> all = log_.All();
    ASSERT_EQ(all.size() % 2, 0u);
    // With two sinks, each event takes two neighbouring entries: the even one from sink 1, the odd
    // one from sink 2.
    for (size_t i = 0; i < all.size(); i += 2) {
        EXPECT_EQ(all[i].sink, 1) << "event " << i;
        EXPECT_EQ(all[i + 1].sink, 2);
        EXPECT_EQ(all[i].id, all[i + 1].id);
    }
    const std::vector<Event> events = log_.Of(1);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].id, DISPID_MessageInfo);
    EXPECT_EQ(events[0].arguments.at(1).text,
              "Message to +4917012345 transmitted to the outbox: Hello \u00e9");
    const Event sent = log_.Of(1, DISPID_MessageSent).at(0);
    ASSERT_EQ(sent.arguments.size(), 10u);
    const VARTYPE types[] = {VT_I4, VT_I4, VT_BSTR, VT_I4,   VT_I4,
                             VT_I4, VT_I4, VT_I4,   VT_DATE, VT_BSTR};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(sent.arguments[i].vt, types[i]) << "argument " << i;
    }
    EXPECT_GE(sent.arguments[0].number, 1) << "the message's identifier";
    EXPECT_EQ(sent.arguments[1].number, 1);
    EXPECT_EQ(sent.arguments[3].number, 1) << "sent";
    EXPECT_EQ(sent.arguments[5].number, 1) << "one part";
    // An automation date counts days from 30 December 1899, so 40000 lies in July 2009. A date
    // left at 0 would fail.
    EXPECT_GT(sent.arguments[8].date, 40000.0);
    EXPECT_EQ(sent.arguments[9].text, "SMSC: ");
    EXPECT_EQ(log_.Of(1, DISPID_MessageInfo).back().arguments.at(1).text,
              "Message to +4917012345 successfully sent: Hello \u00e9");
    for (std::thread::id thread : firedOn) {
        EXPECT_EQ(thread, host);
    }
}

TEST_F(ControlEvents, UnadvisedSinksAndAReleasedControlHearNothingMore) {
    const DWORD firstCookie = Advise(*control_, first_);
    Advise(*control_, second_);
    ASSERT_EQ(Send(u"one"), 0);
    ASSERT_TRUE(SentReached(2, 1));
    Unadvise(*control_, firstCookie);
    EXPECT_EQ(first_.references(), 1u);
    const size_t firstHeard = log_.Of(1).size();
    ASSERT_EQ(Send(u"two"), 0);
    ASSERT_TRUE(SentReached(2, 2));
    EXPECT_EQ(log_.Of(1).size(), firstHeard) << "unadvised";

    // Only first_ was unadvised. The control's own reference count must reach 0 regardless, and
    // its end must give back the reference to second_.
    EXPECT_EQ(control_->Release(), 0u) << "the sink still advised does not keep the control";
    control_ = nullptr;
    EXPECT_EQ(second_.references(), 1u);
    EXPECT_EQ(server_.canUnloadNow(), S_OK);
    const size_t secondHeard = log_.Of(2).size();
    // A newer control without sinks sends: the released one, and its sink, hear nothing.
    control_ = CreateControl();
    // Accepted without another SyncInit: the start made through the first control still holds
    // after that control is gone.
    ASSERT_EQ(Send(u"three"), 0);
    ASSERT_TRUE(PumpUntil([&] { return sim_.Submits().size() == 3; }));
    // The condition is never true, so this pumps for the full 300 ms and gives a stray event time
    // to show up.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(log_.Of(2).size(), secondHeard);
}

TEST_F(ControlEvents, AFailingSinkAndOneThatUnadvisesItselfDoNotStopTheOthers) {
    RecordingSink third{server_, log_, 3};
    first_.fail = true;
    DWORD secondCookie = 0;
    Advise(*control_, first_);
    secondCookie = Advise(*control_, second_);
    Advise(*control_, third);
    second_.onEvent = [&] {
        // The sink leaves while the control is in the middle of delivering an event. The cookie is
        // set to 0 before Unadvise runs, so a further event could not unadvise it twice.
        if (secondCookie != 0) {
            Unadvise(*control_, std::exchange(secondCookie, 0));
        }
    };
    ASSERT_EQ(Send(u"hi"), 0);
    ASSERT_TRUE(SentReached(3, 1));
    EXPECT_EQ(log_.Of(2).size(), 1u) << "only the event during which it left";
    EXPECT_EQ(log_.Of(1).size(), log_.Of(3).size()) << "a failing sink keeps its place";
    EXPECT_GE(log_.Of(3).size(), 2u);
    EXPECT_EQ(second_.references(), 1u);
    first_.onEvent = nullptr;
    LONG result = 0;
    // third is a local of this test, while TearDown runs after the body ends. The control must be
    // released here, or it would hold a pointer to a destroyed sink.
    control_->SyncExit(0, &result);
    EXPECT_EQ(control_->Release(), 0u);
    control_ = nullptr;
    EXPECT_EQ(third.references(), 1u);
}

// The callback is a plain function pointer and cannot capture anything, so the count is global.
int32_t g_received = 0;
int32_t CountReception(int32_t, const char*, const char*, double, const char*, const char*) {
    ++g_received;
    return 0;
}

TEST_F(ControlEvents, AReceivedMessageIsAnEventUnlessACallbackTakesIt) {
    Advise(*control_, first_);
    ASSERT_TRUE(sim_.PushCmt("+491701112223", "Incoming one"));
    ASSERT_TRUE(PumpUntil([&] { return !log_.Of(1, DISPID_MessageIncoming).empty(); }));
    const Event incoming = log_.Of(1, DISPID_MessageIncoming).at(0);
    ASSERT_EQ(incoming.arguments.size(), 6u);
    EXPECT_EQ(incoming.arguments[0].number, 1);
    EXPECT_EQ(incoming.arguments[1].text, "+491701112223");
    EXPECT_EQ(incoming.arguments[2].text, "+4917000001") << "the recipient: the own number";
    EXPECT_EQ(incoming.arguments[3].vt, VT_DATE);
    EXPECT_EQ(incoming.arguments[4].text, "Incoming one");

    int32_t registered = 0;
    // Only the third callback, the one for received messages, is set. From then on it replaces the
    // MessageIncoming event.
    server_.registerCallbacks(nullptr, nullptr, CountReception, &registered);
    ASSERT_TRUE(sim_.PushCmt("+491701112223", "Incoming two"));
    ASSERT_TRUE(PumpUntil([] { return g_received == 1; }));
    // The callback has already run; the extra 300 ms would reveal an event fired in addition to
    // it.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(log_.Of(1, DISPID_MessageIncoming).size(), 1u) << "the callback won";
    server_.registerCallbacks(nullptr, nullptr, nullptr, &registered);
}

}  // namespace
}  // namespace revovu::test
