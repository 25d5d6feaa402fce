// The component library and the Qt backend: librevovu.so needs nothing of Qt, opens the
// backend only where a display exists and only when it is first asked for, and without a
// display, or without the backend's library, choosing it fails and leaves what was there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"

namespace revovu::test {
namespace {

// Examines the built libraries from outside, through child processes, so that nothing loaded into
// the test itself can affect the result. One test reads the libraries' dynamic sections with
// readelf; the other runs a probe program under chosen environments and looks for the lines it
// prints. The paths come from environment variables, and an unset one gives an empty string, since
// a std::string must not be built from a null pointer.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(QtLoader, TheComponentLibraryNeedsNoQt) {
    const ProgramResult readelf = RunProgram({"readelf", "-d", Variable("COMPONENT_LIBRARY")});
    ASSERT_EQ(readelf.exitCode, 0) << readelf.output;
    // Without this, output that lists no dependencies at all would pass the search for Qt below.
    ASSERT_NE(readelf.output.find("(NEEDED)"), std::string::npos) << "the dynamic section read";
    EXPECT_EQ(readelf.output.find("Qt"), std::string::npos) << readelf.output;
    const ProgramResult backend = RunProgram({"readelf", "-d", Variable("QT_LIBRARY")});
    EXPECT_NE(backend.output.find("libQt6Widgets"), std::string::npos) << "the check can see Qt";
}

TEST(QtLoader, TheBackendIsOpenedOnlyWithADisplayAndOnlyWhenAskedFor) {
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        std::vector<std::string> lines;
    } const cases[] = {
        {"no display", {}, {"at start: not loaded\n", "choose qt: -1\n", "then: not loaded\n"}},
        {"Qt's own platform",
         {"QT_QPA_PLATFORM=offscreen"},
         {"at start: not loaded\n", "choose qt: 0\n", "then: loaded\n"}},
        {"a display without the library",
         {"QT_QPA_PLATFORM=offscreen", "REVOVU_QT_LIBRARY=/nonexistent/librevovu-qt.so.1"},
         {"at start: not loaded\n", "choose qt: -1\n", "then: not loaded\n"}},
    };
    // The first and last cases expect the same failure for different reasons: one has no display,
    // the other has a platform but a library path that does not exist.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the test run inherited, so that the case's own settings decide. env takes
        // its -u options first, then the assignments, then the program, which fixes the order of
        // the two additions below.
        std::vector<std::string> command = {"env",
                                            "-u",
                                            "DISPLAY",
                                            "-u",
                                            "WAYLAND_DISPLAY",
                                            "-u",
                                            "QT_QPA_PLATFORM",
                                            "-u",
                                            "REVOVU_TOOLKIT"};
        command.insert(command.end(), c.environment.begin(), c.environment.end());
        command.push_back(Variable("PROBE"));
        const ProgramResult probe = RunProgram(command);
        EXPECT_EQ(probe.exitCode, 0);
        for (const std::string& line : c.lines) {
            // Looks for each line anywhere in the output, so their order is not checked.
            EXPECT_NE(probe.output.find(line), std::string::npos) << line << probe.output;
        }
    }
}

}  // namespace
}  // namespace revovu::test
