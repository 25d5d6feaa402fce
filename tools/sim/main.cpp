// revovu-sim: a GSM modem simulated on a pseudo-terminal, for tests, demos and trying the
// library without hardware.
#include <signal.h>

#include <iostream>

#include "sim_options.h"
#include "sim_server.h"

int main(int argc, char** argv) {
    using namespace revovu::sim;
    CLI::App app{"revovu-sim: a simulated GSM modem on a pseudo-terminal"};
    SimOptions options;
    AddSimOptions(app, options);
    CLI11_PARSE(app, argc, argv);
    signal(SIGPIPE, SIG_IGN);  // a reader that went away is an error result, not our end
    try {
        SimServer server(options);
        std::cout << "ready " << options.link << std::endl;
        return server.Run();
    } catch (const std::exception& e) {
        std::cerr << "revovu-sim: " << e.what() << "\n";
        return 1;
    }
}
