/*
 * Runs one simulator per object in a fresh temporary directory and gives tests a way to steer and
 * observe it. The constructor makes the directory, writes the inbox file and then starts the
 * launcher object, which later calls share. Observation goes through the records, which the
 * command list and the waiting loop are built on; the push calls wrap a JSON request and go
 * through Control. Unplug and Replug stop and start that same launcher object, so directory and
 * arguments stay as they were.
 */
#include "sim_process.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace revovu::test {
namespace {

using Clock = std::chrono::steady_clock;

std::string MakeTempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "revovu-sim-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory: " +
                                 std::string(std::strerror(errno)));
    }
    return pattern;
}

// The inbox file the sim preloads, in the directory; no arguments for an empty inbox.
std::vector<std::string> InboxArgs(const std::string& directory,
                                   const std::vector<nlohmann::json>& inbox) {
    if (inbox.empty()) {
        return {};
    }
    const std::string file = directory + "/inbox.jsonl";
    std::ofstream out(file);
    for (const auto& message : inbox) {
        // dump() without an indent escapes line breaks, so each message takes exactly one line.
        // The stream closes on return, before the sim is started.
        out << message.dump() << "\n";
    }
    return {"--inbox", file};
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    // The inbox arguments come first and the caller's extra ones after them.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

// The sim built with this library, else one the launcher finds (see FindSim).
std::string SimProcess::Executable() {
#ifdef REVOVU_SIM_FILE
    std::string found = simlaunch::FindSim(REVOVU_SIM_FILE);
#else
    std::string found = simlaunch::FindSim();
#endif
    if (found.empty()) {
        throw std::runtime_error("REVOVU_SIM is not set and no revovu-sim is in the build tree");
    }
    return found;
}

SimProcess::SimProcess(std::vector<std::string> extraArgs, std::vector<nlohmann::json> inbox)
    : directory_(MakeTempDirectory()) {
    // The destructor does not run when a constructor throws, so the directory has to be removed
    // here, also when Executable finds no program.
    try {
        sim_.emplace(Executable(), directory_, "tty",
                     Joined(InboxArgs(directory_, inbox), extraArgs));
        Start();
    } catch (...) {
        sim_.reset();
        std::filesystem::remove_all(directory_);
        throw;
    }
}

SimProcess::~SimProcess() {
    // The sim goes before the directory that holds its files. The error code overload keeps a
    // failed removal from throwing out of the destructor.
    sim_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void SimProcess::Start() {
    std::string why;
    if (!sim_->Start(why)) {
        throw std::runtime_error(why);
    }
}

std::optional<int> SimProcess::WaitForExit(std::chrono::milliseconds timeout) {
    return sim_->WaitForExit(timeout);
}

void SimProcess::Unplug() {
    sim_->Stop();
    // When the link is already gone, unlink just fails and the result is ignored.
    unlink(port().c_str());  // in case it had to be killed
}

void SimProcess::Replug() {
    Unplug();
    Start();
}

std::vector<nlohmann::json> SimProcess::Records() const {
    return sim_->Records();
}

std::vector<std::string> SimProcess::Commands() const {
    std::vector<std::string> commands;
    for (const auto& record : Records()) {
        // Submitted messages share the record, so a cmd, a submit and another cmd give two
        // commands, in order.
        if (record.contains("cmd")) {
            commands.push_back(record["cmd"].get<std::string>());
        }
    }
    return commands;
}

std::vector<nlohmann::json> SimProcess::Submits() const {
    return sim_->Submits();
}

bool SimProcess::WaitForCommands(size_t count, std::chrono::milliseconds timeout) const {
    auto deadline = Clock::now() + timeout;
    // The count is a total over the whole record, not of new commands: after three seen, waiting
    // for two more means passing 5. Counting comes before the deadline check, so even a zero
    // time-out looks once.
    while (Commands().size() < count) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

nlohmann::json SimProcess::Control(const nlohmann::json& request) const {
    return sim_->Control(request);
}

bool SimProcess::PushCmt(const std::string& from, const std::string& text,
                         const std::string& timestamp) const {
    // A reply without an "ok" member counts as a refusal.
    return Control({{"cmt", {{"from", from}, {"text", text}, {"timestamp", timestamp}}}})
        .value("ok", false);
}

bool SimProcess::PushCmtPdu(const std::string& pdu) const {
    return Control({{"cmt", {{"pdu", pdu}}}}).value("ok", false);
}

std::optional<int> SimProcess::StoredIndex(const nlohmann::json& request) const {
    auto reply = Control(request);
    // Both members are needed: without the check, reading a missing index would yield null and
    // get<int> would throw.
    if (!reply.value("ok", false) || !reply.contains("index")) {
        return std::nullopt;
    }
    return reply["index"].get<int>();
}

std::optional<int> SimProcess::PushStored(const std::string& from, const std::string& text,
                                          const std::string& timestamp) const {
    return StoredIndex({{"store", {{"from", from}, {"text", text}, {"timestamp", timestamp}}}});
}

std::optional<int> SimProcess::PushStoredPdu(const std::string& pdu) const {
    return StoredIndex({{"store", {{"pdu", pdu}}}});
}

}  // namespace revovu::test
