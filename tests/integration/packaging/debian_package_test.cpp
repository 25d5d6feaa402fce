// cpack -G DEB on this build tree: the package holds everything an install does, under /usr,
// names the libraries it needs, and its programs and unit work from where it puts them; the
// Qt backend, where the build has it, comes in a package of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "packaging_support.h"

namespace revovu::test {
namespace {

namespace fs = std::filesystem;

class DebianPackage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        auto packed =
            RunWithout({},
                       {CPACK_COMMAND, "-G", "DEB", "--config",
                        (BinaryDir() / "CPackConfig.cmake").string(), "-B", temp_.path().string()},
                       std::chrono::minutes(4));
        ASSERT_EQ(packed.exitCode, 0) << packed.output;
        for (const auto& entry : fs::directory_iterator(temp_.path())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".deb") {
                (name.starts_with("revovu-qt_") ? qtPackage_ : package_) = entry.path();
            }
        }
        ASSERT_FALSE(package_.empty()) << packed.output;
    }

    std::string Deb(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"dpkg-deb"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto run = RunWithout({}, argv);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }

    // The paths a package installs, as "./usr/...".
    std::vector<std::string> Contents(const fs::path& package) {
        std::vector<std::string> paths;
        for (const auto& line : Lines(Deb({"--contents", package.string()}))) {
            auto words = Words(line);
            if (words.size() >= 6) {
                paths.push_back(words[5]);
            }
        }
        return paths;
    }

    TempDir temp_;
    fs::path package_;
    fs::path qtPackage_;
};

// One package is built once: cpack installs and compresses the whole tree.
TEST_F(DebianPackage, HoldsEverythingUnderUsrAndItsProgramsWorkFromThere) {
    // Each path by its beginning and its end: the library directory may have a multiarch part.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"./usr/bin/revovu", ""},
        {"./usr/bin/revovu-sim", ""},
        {"./usr/lib/", "/librevovu.so.1"},
        {"./usr/lib/", "/librevovu.so." REVOVU_VERSION},
        {"./usr/lib/", "/librevovu-telephony.so.1"},
        {"./usr/include/revovu/revovu.h", ""},
        {"./usr/lib/", "/pkgconfig/revovu.pc"},
        {"./usr/lib/", "/cmake/revovu/revovuConfig.cmake"},
        {"./usr/lib/systemd/system/revovu.service", ""},
        {"./usr/lib/sysusers.d/revovu.conf", ""},
        {"./usr/lib/udev/rules.d/70-revovu.rules", ""},
        {"./usr/share/man/man1/revovu.1.gz", ""},
        {"./usr/share/man/man1/revovu-sim.1.gz", ""},
        {"./usr/share/man/man8/revovu-daemon.8.gz", ""},
        {"./usr/share/bash-completion/completions/revovu", ""},
    };
    if (fs::exists(SourceDir() / "packaging/dbus/org.revovu.Daemon.conf")) {
        expected.emplace_back("./usr/share/dbus-1/system.d/org.revovu.Daemon.conf", "");
    }
    const auto contents = Contents(package_);
    for (const auto& [begin, end] : expected) {
        EXPECT_TRUE(std::any_of(contents.begin(), contents.end(),
                                [&](const std::string& path) {
                                    return path.starts_with(begin) && path.ends_with(end);
                                }))
            << begin << "..." << end << " is not in the package";
    }
    for (const auto& path : contents) {
        EXPECT_TRUE(path.rfind("./usr/", 0) == 0 && path.rfind("./usr/local/", 0) != 0)
            << path << " lies outside /usr";
    }

    // The libraries the programs link were found by dpkg-shlibdeps.
    const std::string depends = Deb({"--field", package_.string(), "Depends"});
    for (const char* library : {"libsqlite3", "libsodium", "libc6"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    }
    EXPECT_EQ(depends.find("libqt6"), std::string::npos) << "a server needs no Qt: " << depends;
    EXPECT_FALSE(std::any_of(contents.begin(), contents.end(), [](const std::string& path) {
        return path.ends_with("librevovu-qt.so.1");
    }));
    if (!qtPackage_.empty()) {
        const auto qt = Contents(qtPackage_);
        EXPECT_TRUE(std::any_of(qt.begin(), qt.end(), [](const std::string& path) {
            return path.ends_with("/librevovu-qt.so.1");
        }));
        const std::string qtDepends = Deb({"--field", qtPackage_.string(), "Depends"});
        EXPECT_NE(qtDepends.find("libqt6widgets6"), std::string::npos) << qtDepends;
        EXPECT_NE(qtDepends.find("revovu (= " REVOVU_VERSION "-1)"), std::string::npos)
            << qtDepends;
    }
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        EXPECT_NE(Deb({"--info", package_.string()}).find(script), std::string::npos) << script;
    }

    // Unpacked, the unit starts the packaged program, which finds the packaged library.
    const fs::path root = temp_.path() / "root";
    Deb({"--extract", package_.string(), root.string()});
    EXPECT_NE(ReadFile(root / "usr/lib/systemd/system/revovu.service")
                  .find("\nExecStart=/usr/bin/revovu daemon\n"),
              std::string::npos);
    const fs::path library = LoadedRevovuLibrary(root / "usr/bin/revovu");
    EXPECT_EQ(library.string().rfind(fs::canonical(root).string() + "/usr/lib/", 0), 0u) << library;
    auto version = RunWithout({}, {(root / "usr/bin/revovu").string(), "--version"});
    EXPECT_EQ(version.exitCode, 0) << version.output;
    EXPECT_EQ(version.output, "revovu " REVOVU_VERSION "\n");
}

}  // namespace
}  // namespace revovu::test
