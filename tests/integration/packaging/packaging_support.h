// What the packaging tests share: a directory of their own, programs run as a user's shell
// runs them after an install, and where a program's library comes from.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace revovu::test {

// A temporary directory, removed with all it holds.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs argv without LD_LIBRARY_PATH and with the given NAME=value variables added.
ProgramResult RunWithout(const std::vector<std::string>& variables,
                         const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::minutes(2));

// The file the dynamic loader takes librevovu.so.1 from for a program, canonical; empty when
// it finds none.
std::filesystem::path LoadedRevovuLibrary(const std::filesystem::path& program);

// The build tree and the source tree the tests belong to.
std::filesystem::path BinaryDir();
std::filesystem::path SourceDir();

std::vector<std::string> Lines(const std::string& text);
std::vector<std::string> Words(const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace revovu::test
