// Every argument of the revovu command becomes text somewhere; one that is not text in the host
// code page is refused before anything happens: exit 2 and a message naming it.
#include "cli_fixture.h"

namespace revovu::test {
namespace {

class TextArguments : public CliOnSim {};

// 0xFC, 0xE4 and the like are Latin-1 letters that do not form valid UTF-8 here, and the lone 0xC3
// is a lead byte with nothing after it. Exit status 2, even for the commands that name a port,
// shows that the text is checked first.
TEST_F(TextArguments, EveryCommandRefusesArgumentsThatAreNotText) {
    struct Case {
        // A \x escape takes in every hex digit that follows, so the character after one must not
        // be 0-9 or a-f unless the literal is split.
        Args args;
        std::string input;
        std::string named;
    };
    const Case cases[] = {
        {{"send", "--to", "+4917012345", "Gr\xfc\xdf"}, "", "text"},
        {{"send", "--to", "+4917012345"}, "Gr\xfc\xdf\n", "stdin"},
        {{"send", "--service", "B\xfcro", "--to", "+4917012345", "Hi"}, "", "--service"},
        {{"service", "add", "Z\xfcrich"}, "", "name"},
        {{"service", "add", "Office", "--smsc", "+49\xa0"}, "", "--smsc"},
        {{"config", "set", "Log-File", "/tmp/com\xe4.log"}, "", "value"},
        {{"port", "add", "--no-test", "/dev/ttyUSB\xe4"}, "", "port"},
        {{"phonebook", "--port", "/dev/ttyS0", "write", "+4917012345", "J\xfcrgen"}, "", "text"},
        {{"device", "--port", "/dev/ttyS0", "send", "--to", "+4917012345", "--text", "\xe4"},
         "",
         "--text"},
        {{"pdu", "encode", "--to", "+4917012345", "--text", "\xc3"}, "", "--text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const CliRun run = Run(c.args, c.input);
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_EQ(run.err,
                  "revovu: " + c.named + ": not valid text in the host code page (UTF-8)\n");
        EXPECT_EQ(run.out, "");
    }
    // The refused commands left nothing behind: no services key, and neither value in the
    // component's key.
    EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine, kServicesKey));
    auto component = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    ASSERT_TRUE(component);
    EXPECT_FALSE(component->ReadValue("Log-File"));
    EXPECT_FALSE(component->ReadValue("Ports"));
}

}  // namespace
}  // namespace revovu::test
