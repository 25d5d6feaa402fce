// revovu daemon: the library's standard host; the work is in tools/daemon/.
#include "command.h"
#include "daemon.h"

namespace revovu::cli {
namespace {

// Turns the command line into a DaemonOptions and hands it to daemon::RunDaemon, whose return
// value becomes the exit status of the program.
void Setup(CLI::App& app) {
    // Static because the parser writes into it after Setup has returned, and the callback reads it
    // later without a capture.
    static daemon::DaemonOptions options;
    auto* command = app.add_subcommand(
        "daemon",
        "Own the modems and serve every client on D-Bus as org.revovu.Daemon (system bus by "
        "default) until SIGTERM or SIGINT; SIGHUP reloads the ports and services");
    command->add_flag("--session", options.session, "Use the session bus");
    command->add_option("--bus-address", options.busAddress,
                        "Use the bus at this D-Bus address (unix:path=...)");
    auto* store = command->add_option(
        "--store", options.storePath,
        "The message store: a file (default: daemon.db beside the registry, or the PostgreSQL "
        "database of $REVOVU_STORE when set), or a postgresql:// URI of a database that "
        "several daemons share");
    // The two ways to name a store exclude each other, so RunDaemon does not get both from one
    // command line.
    command
        ->add_option("--store-file", options.storeFile,
                     "Read the PostgreSQL connection string from this file, which only the "
                     "daemon's user may read")
        ->excludes(store);
    command->add_option("--on-receive", options.onReceive,
                        "Run this program (no shell) for each received message, its fields as "
                        "JSON on stdin; the message leaves the store when it exits with 0");
    command->add_flag("--log-texts", options.logTexts, "Put message texts into the log lines");
    // RunDaemon is called inside the parser's callback, so the options are complete by then and
    // the command lasts as long as the daemon does.
    command->callback([] { ExitWith(daemon::RunDaemon(options)); });
}

CommandRegistration registration("daemon", Setup);

}  // namespace
}  // namespace revovu::cli
