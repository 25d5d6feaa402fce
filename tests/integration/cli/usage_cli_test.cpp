// Bad usage of the revovu command: a mistyped subcommand is named, with the one meant when it
// is close.
#include "cli_fixture.h"

namespace revovu::test {
namespace {

class Usage : public CliOnSim {};

TEST_F(Usage, AnUnknownSubcommandIsNamedWithTheNearestOne) {
    const std::pair<Args, std::string> cases[] = {
        {{"sned", "--to", "+491", "x"}, "unknown subcommand: sned (did you mean send?)"},
        {{"inbxo"}, "unknown subcommand: inbxo (did you mean inbox?)"},
        {{"port", "ad", "/dev/ttyUSB0"}, "unknown subcommand: port ad (did you mean port add?)"},
        {{"device", "--port", "/dev/ttyUSB0", "inf"},
         "unknown subcommand: device inf (did you mean device info?)"},
        {{"frobnicate"}, "unknown subcommand: frobnicate"},
        {{"service", "x"}, "unknown subcommand: service x"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args[0]);
        CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "revovu: " + message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace revovu::test
