/*
 * Gives the packaging tests a temporary directory, a way to run programs, and small readers for
 * text and files. Programs are started through env, which drops LD_LIBRARY_PATH, so a library is
 * found by what was installed or built in. LoadedRevovuLibrary builds on that run and picks the
 * loader's answer apart with Lines and Words.
 */
#include "packaging_support.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace revovu::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the final name into this array, so it must be writable. On failure path_
    // stays empty, which callers can test.
    char pattern[] = "/tmp/revovu-pkg-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
        path_ = pattern;
    }
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) {
        fs::remove_all(path_, ignored);
    }
}

ProgramResult RunWithout(const std::vector<std::string>& variables,
                         const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    // env wants its options first, then the assignments, then the program. The variables therefore
    // take effect for the program and not for env itself.
    std::vector<std::string> command{"env", "-u", "LD_LIBRARY_PATH"};
    command.insert(command.end(), variables.begin(), variables.end());
    command.insert(command.end(), argv.begin(), argv.end());
    return RunProgram(command, timeout);
}

fs::path LoadedRevovuLibrary(const fs::path& program) {
    // The loader lists what it would map and where from, and runs nothing of the program.
    auto trace = RunWithout({"LD_TRACE_LOADED_OBJECTS=1"}, {program.string()});
    for (const auto& line : Lines(trace.output)) {
        auto words = Words(line);
        // A line reads "librevovu.so.1 => /dir/librevovu.so.1 (0x...)". For "=> not found" the
        // third word is "not", which does not resolve to a file, so the result is empty.
        if (words.size() >= 3 && words[0] == "librevovu.so.1" && words[1] == "=>") {
            std::error_code error;
            auto found = fs::canonical(words[2], error);
            return error ? fs::path() : found;
        }
    }
    return {};
}

fs::path BinaryDir() {
    const char* dir = getenv("REVOVU_BINARY_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path();
}

fs::path SourceDir() {
    const char* dir = getenv("REVOVU_SOURCE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace revovu::test
