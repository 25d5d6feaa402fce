/*
 * Hands a JSON request to a Python script through a temporary file on its standard input and
 * parses what the script prints. RunCommand collects the output and exit status, and ShellQuote
 * keeps each path a single word of the command line. A failure to create the file or a nonzero
 * status gives a null value.
 */
#include "oracle.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace revovu::test {

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string RunCommand(const std::string& commandLine, int& status) {
    std::string output;
    status = -1;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t count = 0;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, count);
    }
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

nlohmann::json AskGammu(const nlohmann::json& request) {
    const std::string script = GAMMU_ORACLE;
    char requestPath[] = "/tmp/revovu-gammu-XXXXXX";
    const int fd = mkstemp(requestPath);
    if (fd < 0) {
        return nullptr;
    }
    close(fd);
    std::ofstream(requestPath) << request.dump();
    // python-gammu is Debian's, so the system interpreter, whatever python3 is on PATH.
    int status = 0;
    const std::string output = RunCommand(
        "/usr/bin/python3 " + ShellQuote(script) + " < " + ShellQuote(requestPath), status);
    unlink(requestPath);
    if (status != 0) {
        return nullptr;
    }
    // Exceptions are off: output that is not JSON gives a discarded value, which is_array also
    // refuses.
    return nlohmann::json::parse(output, nullptr, false);
}

}  // namespace revovu::test
