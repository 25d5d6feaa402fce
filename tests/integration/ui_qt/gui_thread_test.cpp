// The GUI thread: work from any thread runs there in order and its failures come back, and the
// component's windows made on it get their messages while Qt's loop runs.
#include <stdexcept>

#include "platform/message_queue.h"
#include "qt_fixture.h"

namespace revovu::test {
namespace {

using namespace qt;

class GuiThread : public QtDialogTest {};

TEST_F(GuiThread, WorkRunsThereAndWhatItThrowsReachesTheCaller) {
    const std::thread::id gui = OnGui([] { return std::this_thread::get_id(); });
    EXPECT_NE(gui, std::this_thread::get_id());
    EXPECT_TRUE(OnGui([] { return ui::qt::OnGuiThread(); }));
    EXPECT_FALSE(ui::qt::OnGuiThread());
    EXPECT_THROW(RunOnGuiThread([] { throw std::runtime_error("no"); }), std::runtime_error);
    bool nested = false;
    RunOnGuiThread([&] { RunOnGuiThread([&] { nested = true; }); });
    EXPECT_TRUE(nested) << "work asked for on the GUI thread runs at once";
}

TEST_F(GuiThread, AWindowOfTheGuiThreadGetsTheMessagesSentToIt) {
    const WindowHandle window = OnGui([] {
        return CreateHiddenWindow("gui", [](uint32_t message, intptr_t wparam, intptr_t) {
            return message == 0x8001 ? wparam * 2 : intptr_t{0};
        });
    });
    ASSERT_NE(window, 0);
    auto answer = Elsewhere([=] { return SendMessage(window, 0x8001, 21, 0); });
    EXPECT_EQ(AwaitResult(answer, 5s), 42);
    OnGui([=] { DestroyHiddenWindow(window); });
}

}  // namespace
}  // namespace revovu::test
