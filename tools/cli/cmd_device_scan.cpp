// revovu device scan: which serial lines have a modem or phone behind them that speaks AT.
// Every line is opened briefly and asked "AT" with a short time-out, all at once, so a line
// that says nothing costs about a second however many there are.
#include <glob.h>

#include <filesystem>
#include <future>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "cmd_device_session.h"
#include "command.h"
#include "device/gsm_device.h"
#include "json_style.h"
#include "platform/timing.h"

namespace revovu::cli {
namespace {

using json_style::json;

// Any device that speaks AT answers it at once; a line with something else behind it may
// answer nothing at all.
const TimingConstant kScanAnswerTimeout{"Scan Answer Timeout", 1000};

// The stable links of USB devices first, then the names the USB serial drivers give.
const std::vector<std::string> kUsualPlaces = {"/dev/serial/by-id/*", "/dev/ttyUSB*",
                                               "/dev/ttyACM*"};

struct Line {
    std::string path;    // as found
    std::string device;  // what a link leads to; the path itself otherwise
};

struct Finding {
    Line line;
    std::string skipped;  // why the line did not open; empty when it did
    bool answers = false;
    std::string manufacturer;
    std::string model;
};

std::vector<std::string> Matches(const std::string& pattern) {
    glob_t found{};
    std::vector<std::string> paths;
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        paths.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    }
    globfree(&found);
    return paths;
}

// Every line once, under the first name it was found by: a link and the line it leads to
// are one device, which must not be opened twice at the same time.
std::vector<Line> LinesIn(const std::vector<std::string>& patterns) {
    std::vector<Line> lines;
    std::set<std::string> devices;
    for (const std::string& pattern : patterns) {
        for (const std::string& path : Matches(pattern)) {
            std::error_code error;
            const std::filesystem::path target = std::filesystem::canonical(path, error);
            const std::string device = error ? path : target.string();
            if (devices.insert(device).second) {
                lines.push_back({path, device});
            }
        }
    }
    return lines;
}

// A device of unknown kind: the probe waits only the scan's time for its answer.
class ScannedDevice : public CGsmDevice {
  public:
    using CGsmDevice::CGsmDevice;
    // The reader thread stops before any part of the object goes (it calls virtual functions).
    ~ScannedDevice() override { Disconnect(); }
    bool AnswersAt() { return TransactOk("AT\r", kScanAnswerTimeout); }
};

Finding Probe(const Line& line, int32_t baud) {
    Finding finding;
    finding.line = line;
    ScannedDevice device(line.path);
    if (baud > 0) {
        device.SetupConnection(baud, -1, -1, -1);  // kept for the Connect
    }
    if (!device.Connect()) {
        const std::string why = device.LastLineFailure().Text();
        finding.skipped = why.empty() ? "the line did not open" : why;
        return finding;
    }
    finding.answers = device.AnswersAt();
    if (finding.answers) {
        finding.manufacturer = device.GetManufacturer();
        finding.model = device.GetModel();
    }
    return finding;
}

std::vector<Finding> ProbeAll(const std::vector<Line>& lines, int32_t baud) {
    std::vector<std::future<Finding>> probes;
    for (const Line& line : lines) {
        probes.push_back(std::async(std::launch::async, Probe, line, baud));
    }
    std::vector<Finding> findings;
    for (auto& probe : probes) {
        findings.push_back(probe.get());
    }
    return findings;
}

json TextOrNull(const std::string& internal) {
    return json_style::TextOrNull(ToHost(internal));
}

void PrintJson(const std::vector<Finding>& findings) {
    json list = json::array();
    for (const Finding& f : findings) {
        list.push_back({{"port", f.line.path},
                        {"device", f.line.device},
                        {"answers", f.answers},
                        {"manufacturer", TextOrNull(f.manufacturer)},
                        {"model", TextOrNull(f.model)},
                        {"skipped", json_style::TextOrNull(f.skipped)}});
    }
    json_style::PrintJson(list);
}

// The lines that answer on stdout, one each; the others, with why, on stderr.
void PrintLines(const std::vector<Finding>& findings) {
    for (const Finding& f : findings) {
        if (!f.skipped.empty()) {
            std::cerr << "revovu: skipped " << f.line.path << ": " << f.skipped << "\n";
        } else if (!f.answers) {
            std::cerr << "revovu: " << f.line.path << ": no answer to AT\n";
        }
    }
    for (const Finding& f : findings) {
        if (!f.answers) {
            continue;
        }
        std::string identity = ToHost(f.manufacturer);
        identity += (identity.empty() || f.model.empty() ? "" : " ") + ToHost(f.model);
        std::cout << f.line.path << "  " << (identity.empty() ? "answers AT" : identity)
                  << (f.line.device != f.line.path ? "  (" + f.line.device + ")" : "") << "\n";
    }
}

std::string Joined(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& pattern : patterns) {
        text += (text.empty() ? "" : ", ") + pattern;
    }
    return text;
}

void Scan(const DeviceOptions& options, const std::vector<std::string>& given, bool asJson) {
    const std::vector<std::string>& patterns = given.empty() ? kUsualPlaces : given;
    const std::vector<Line> lines = LinesIn(patterns);
    if (lines.empty()) {
        throw DeviceFailure("no serial line found in " + Joined(patterns));
    }
    Progress("Asking " + std::to_string(lines.size()) + " lines for AT ...");
    const std::vector<Finding> findings = ProbeAll(lines, options.baud);
    if (asJson) {
        PrintJson(findings);
    } else {
        PrintLines(findings);
    }
    const bool anyAnswered =
        std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.answers; });
    if (!anyAnswered) {
        throw DeviceFailure("no line answered AT");
    }
}

}  // namespace

void AddScanCommand(CLI::App& device, const DeviceOptions& options) {
    static std::vector<std::string> patterns;
    static bool asJson = false;
    auto* scan = device.add_subcommand(
        "scan",
        "Find the lines with a modem or phone that answers AT (--port not needed): "
        "/dev/serial/by-id/*, /dev/ttyUSB*, /dev/ttyACM*");
    scan->add_option("--path", patterns,
                     "A path or glob pattern to look at instead of the usual places (repeat for "
                     "more)");
    scan->add_flag("--json", asJson, "Print a JSON array of every line looked at");
    scan->callback([&options] { RunDeviceCommand([&] { Scan(options, patterns, asJson); }); });
}

}  // namespace revovu::cli
