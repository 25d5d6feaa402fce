// The port list on revovu-sim: adding, marking, removing and reloading ports, the per-port
// operations by name, and the lock's wait that keeps the waiting thread's windows alive; with
// one lock for every device and with a lock for each port.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/message_queue.h"
#include "spool_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

// Each test runs twice, since the suite at the end of the file feeds false and then true into
// SetParallel, and the expected results are the same for both. A port is added under the path of a
// sim's line and addressed by that same string from then on. Many tests set what the list returns
// against the sim's record of commands, which shows whether the device was asked at all. The mode
// is chosen in the constructor, before a port is added.
class PortList : public SpoolOnSim, public ::testing::WithParamInterface<bool> {
  protected:
    PortList() {
        // Keeps tests with a device that does not answer short; the test with slow answers raises
        // it again.
        registry_.SetTiming("Command Timeout", 300);
        EXPECT_TRUE(ports().SetParallel(GetParam()));
    }
    // A path that is no serial line: connecting fails.
    std::string DeadPort() const { return registry_.dir() + "/no-such-line"; }
};

TEST_P(PortList, AddingProbesMarksAndKeepsFailedPorts) {
    SimProcess sim;
    EXPECT_EQ(ports().AddPort(sim.port(), true, false, false), 1);
    PortState state;
    ASSERT_TRUE(ports().GetPortState(sim.port(), state));
    EXPECT_EQ(state.name, sim.port());
    EXPECT_EQ(state.state, kPortReady);

    const size_t commands = sim.Commands().size();
    // The mark replaces the ready state here instead of joining it, as the exact comparison below
    // shows.
    EXPECT_EQ(ports().AddPort(sim.port(), true, false, true), 1);  // already there: marked
    ASSERT_TRUE(ports().GetPortState(sim.port(), state));
    EXPECT_EQ(state.state, kPortMarked);
    EXPECT_EQ(sim.Commands().size(), commands) << "the existing port is not probed again";

    // The third argument decides what becomes of a port that cannot connect: true leaves it out of
    // the list, false lists it as failed.
    EXPECT_EQ(ports().AddPort(DeadPort(), true, true, false), 0);  // keep-on-failure refuses
    EXPECT_FALSE(ports().PortExists(DeadPort()));
    EXPECT_EQ(ports().AddPort(DeadPort(), true, false, true), 1);  // kept, failed and marked
    ASSERT_TRUE(ports().GetPortState(DeadPort(), state));
    EXPECT_EQ(state.state, kPortFailed | kPortMarked);

    int32_t count = 0;
    // Ports come in the order they were added, and the bar follows each name, the last one
    // included.
    EXPECT_EQ(ports().PortNames(count), sim.port() + "|" + DeadPort() + "|");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ports().PortNameAt(1), DeadPort());
    EXPECT_EQ(ports().PortNameAt(2), "");
    // The old element shows that the vector is replaced, not appended to: were it kept, index 1
    // would be the sim's port, which is only marked.
    std::vector<PortState> states{{"stale", 9}};
    EXPECT_EQ(ports().PortsWithStates(&states), 2);
    EXPECT_EQ(states[1].state, kPortFailed | kPortMarked);
    EXPECT_EQ(ports().PortsWithStates(nullptr), -1);
}

TEST_P(PortList, AddedPortsAreEnteredInThePortsList) {
    SimProcess sim;
    ports().AddPort(sim.port(), true, false, false);
    // Reads the registry directly, not through the list, so the stored form is checked: the name
    // with its closing bar.
    auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    std::string list;
    ASSERT_TRUE(key && key->ReadString("Ports", list, reg::kListBuffer));
    EXPECT_EQ(list, sim.port() + "|");
}

// Not one command reaches a device for a name that no port has.
TEST_P(PortList, UnknownNamesGiveTheNotFoundValues) {
    SimProcess sim;
    ports().AddPort(sim.port(), true, false, false);
    const size_t commands = sim.Commands().size();
    const std::string none = "COM77";
    // The sevens, like the filled PortState below, are there to show that a failed lookup leaves
    // the caller's variables untouched.
    int32_t a = 7, b = 7, c = 7, d = 7;
    PortState state{"kept", 3};
    EXPECT_FALSE(ports().PortExists(none));
    EXPECT_EQ(ports().PinState(none), -1);
    EXPECT_EQ(ports().EnterPin(none, "1234"), 0);
    EXPECT_EQ(ports().EnterPuk(none, "12345678", "1234"), 0);
    EXPECT_EQ(ports().ChangePin(none, "1234", "4321"), 0);
    EXPECT_EQ(ports().EnterStoredPin(none), 0);
    EXPECT_EQ(ports().SetPin(none, 1, "1234"), 0);
    EXPECT_EQ(ports().QueryPinFlag(none), -1);
    EXPECT_FALSE(ports().SetQueryPinFlag(none, 1));
    EXPECT_EQ(ports().Model(none), "");
    EXPECT_EQ(ports().Manufacturer(none), "");
    EXPECT_EQ(ports().Operator(none), "");
    EXPECT_EQ(ports().DefaultSmsc(none), "");
    EXPECT_EQ(ports().SetDefaultSmsc(none, "+49171"), 0);
    EXPECT_EQ(ports().OwnNumber(none), "");
    EXPECT_FALSE(ports().SetOwnNumber(none, "+49"));
    EXPECT_EQ(ports().InitText(none), "");
    EXPECT_FALSE(ports().SetInitText(none, "ATZ"));
    EXPECT_EQ(ports().Modem(none), "");
    EXPECT_FALSE(ports().SetModem(none, "Any"));
    EXPECT_FALSE(ports().LineSettings(none, a, b, c, d));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(ports().SetLineSettings(none, 115200, 8, 0, 0), 0);
    EXPECT_EQ(ports().SignalQuality(none), -1);
    EXPECT_EQ(ports().Reinitialize(none, true), 0);
    EXPECT_FALSE(ports().GetPortState(none, state));
    EXPECT_EQ(state.name, "kept");
    EXPECT_FALSE(ports().RemovePort(none, kAnyState));
    EXPECT_EQ(ports().Model(sim.port()), "RS-100");  // one command, fencing the record
    // The one extra command is Model's own. Anything sent by the calls above would be in the
    // record before it.
    EXPECT_EQ(sim.Commands().size(), commands + 1);
}

TEST_P(PortList, OperationsByNameReachTheirDevice) {
    // Both values are set for this sim, and the model differs from the RS-100 other sims report,
    // so the answers must come from this device.
    SimProcess sim({"--model", "RS-7", "--signal", "17"});
    ports().AddPort(sim.port(), true, false, false);
    EXPECT_TRUE(ports().PortExists(sim.port()));
    EXPECT_EQ(ports().Model(sim.port()), "RS-7");
    EXPECT_EQ(ports().Manufacturer(sim.port()), "Revovu");
    EXPECT_EQ(ports().SignalQuality(sim.port()), 17);
    EXPECT_EQ(ports().PinState(sim.port()), kPinReady);
    EXPECT_TRUE(ports().SetOwnNumber(sim.port(), "+4917000"));
    EXPECT_EQ(ports().OwnNumber(sim.port()), "+4917000");
    EXPECT_TRUE(ports().SetQueryPinFlag(sim.port(), 1));
    EXPECT_EQ(ports().QueryPinFlag(sim.port()), 1);
    int32_t baud = 0, data = 0, parity = -1, stop = -1;
    EXPECT_TRUE(ports().LineSettings(sim.port(), baud, data, parity, stop));
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(data, 8);
}

TEST_P(PortList, ReinitialiseSkipsAFailedPortUnlessForced) {
    SimProcess sim;
    ports().AddPort(sim.port(), true, false, false);
    // Only the state is set to failed; the device still answers. The refusal below is thus due to
    // the state, and the forced call can succeed and make the port ready again.
    SetState(sim.port(), kPortFailed);
    const size_t commands = sim.Commands().size();
    EXPECT_EQ(ports().Reinitialize(sim.port(), false), 0);
    EXPECT_EQ(sim.Commands().size(), commands);
    EXPECT_EQ(ports().Reinitialize(sim.port(), true), 1);
    PortState state;
    ports().GetPortState(sim.port(), state);
    EXPECT_EQ(state.state, kPortReady);
}

TEST_P(PortList, RemovingHonoursTheStateFilter) {
    SimProcess first, second, third;
    for (SimProcess* sim : {&first, &second, &third}) {
        ports().AddPort(sim->port(), true, false, false);
    }
    SetState(second.port(), kPortFailed);
    // The filter must match the port's state: the first port is ready, so asking for failed ones
    // leaves it in place and returns false.
    EXPECT_FALSE(ports().RemovePort(first.port(), kPortFailed));
    EXPECT_TRUE(ports().RemovePort(first.port(), kPortReady));
    EXPECT_FALSE(ports().PortExists(first.port()));
    ports().RemoveAllPorts(kPortFailed);
    int32_t count = 0;
    EXPECT_EQ(ports().PortNames(count), third.port() + "|");
    ports().RemoveAllPorts(kAnyState);
    EXPECT_EQ(ports().PortNames(count), "");
    // The count is written for an empty list too; it was 1 after the call before.
    EXPECT_EQ(count, 0);
}

TEST_P(PortList, ReloadKeepsNamedPortsDropsTheRestAndReportsWhatCouldNotStart) {
    SimProcess kept, dropped, added, restarted;
    ports().AddPort(kept.port(), true, false, false);
    ports().AddPort(dropped.port(), true, false, false);
    ports().AddPort(restarted.port(), true, false, false);
    SetState(restarted.port(), kPortFailed);
    // One name for each case: listed already, new, unable to connect, and listed but failed. The
    // sim called dropped is left out, so its port has to go.
    std::vector<std::string> names{kept.port(), added.port(), DeadPort(), restarted.port()};
    // The vector goes in as the wanted ports and comes back holding just those that could not
    // start. Three of the four names run afterwards.
    EXPECT_EQ(ports().ReloadPorts(&names), 3);
    EXPECT_EQ(names, std::vector<std::string>{DeadPort()});
    int32_t count = 0;
    // Ports already listed keep their places and new ones go to the end, so the order is not that
    // of the names passed in.
    EXPECT_EQ(ports().PortNames(count),
              kept.port() + "|" + restarted.port() + "|" + added.port() + "|");
    PortState state;
    ports().GetPortState(restarted.port(), state);
    EXPECT_EQ(state.state, kPortReady);
    EXPECT_EQ(ports().ReloadPorts(nullptr), -1);
}

TEST_P(PortList, AnAttachedPortIsListedAndReportsPushedMessages) {
    EXPECT_EQ(ports().AttachPort(nullptr), 0);
    SimProcess sim;
    // The caller builds the port and loads its settings before handing it over; the move makes the
    // list its owner. No poll is made here, so the message below reaches the spooler from the port
    // itself.
    auto port = std::make_unique<CPort>(sim.port());
    ASSERT_EQ(port->LoadSettings(true), 1);
    EXPECT_EQ(ports().AttachPort(std::move(port)), 1);
    EXPECT_TRUE(ports().PortExists(sim.port()));
    ASSERT_TRUE(sim.PushCmt("+4930123", "to the attached port"));
    ASSERT_TRUE(spooler_.WaitForReceived(1));
    EXPECT_EQ(spooler_.Received()[0].text, "to the attached port");
}

TEST_P(PortList, AnyPortAnsweringNeedsAConnectedDeviceThatAnswers) {
    EXPECT_FALSE(ports().AnyPortAnswering());
    ports().AddPort(DeadPort(), true, false, false);
    EXPECT_FALSE(ports().AnyPortAnswering());
    SimProcess sim;
    ports().AddPort(sim.port(), true, false, false);
    // One answering port is enough, even behind a dead one in the list.
    EXPECT_TRUE(ports().AnyPortAnswering());
    // The port stays listed after this, so the false that follows comes from the silent device and
    // not from an empty list.
    sim.Unplug();
    EXPECT_FALSE(ports().AnyPortAnswering());
}

// A thread that waits for the lock keeps dispatching: a message sent to its window while a
// slow device holds the lock is handled before the wait ends.
TEST_P(PortList, WaitingForTheLockDispatchesWindowMessages) {
    registry_.SetTiming("Command Timeout", 5000);  // the slow answers must not time out
    SimProcess slow({"--delay", "400"});
    ports().AddPort(slow.port(), true, false, false);
    const size_t commands = slow.Commands().size();
    std::thread holder([&] { ports().Manufacturer(slow.port()); });  // ~400 ms with the lock
    // Once the sim has seen the command, the holder has the lock and keeps it until the delayed
    // answer comes.
    ASSERT_TRUE(slow.WaitForCommands(commands + 1));
    std::promise<WindowHandle> windowMade;
    std::atomic<bool> handled{false}, modelDone{false};
    std::thread host([&] {
        // The window must be made on the host thread, because a window's messages are dispatched
        // by the thread that created it. It is handed over before Model is called, or the test
        // would get it only after the wait was over.
        windowMade.set_value(CreateHiddenWindow("host", [&](uint32_t, intptr_t, intptr_t) {
            handled = true;
            return intptr_t{42};
        }));
        ports().Model(slow.port());  // waits for the lock held below
        modelDone = true;
    });
    const WindowHandle window = windowMade.get_future().get();
    // Well below the 400 ms the holder needs, so the lock is still taken when the message is sent.
    std::this_thread::sleep_for(50ms);  // the host is waiting for the lock now
    // SendMessage returns only when the handler has run, and 42 is the handler's own result. If
    // the host did not dispatch while waiting, this call would block until the lock was free and
    // modelDone could be true already.
    EXPECT_EQ(SendMessage(window, 0x400, 0, 0), 42);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(modelDone) << "handled while the host waited for the lock";
    holder.join();
    host.join();
    EXPECT_TRUE(modelDone);
}

// The names end up in the test names, so a failure tells which locking mode it happened in.
INSTANTIATE_TEST_SUITE_P(Modes, PortList, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Parallel" : "OneLock"; });

}  // namespace
}  // namespace revovu::test
