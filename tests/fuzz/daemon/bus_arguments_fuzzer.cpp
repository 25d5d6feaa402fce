// Any call a peer on the bus can make to org.revovu.Component1 and org.revovu.Inbox1: each input
// is a few method calls whose bodies are arbitrary bytes or fuzzed values of the method's
// types, under the method's own signature or another one, written as raw bytes to the daemon's
// objects on a real sd-bus connection. Every call gets exactly one answer: a D-Bus error, or a
// method return of the documented signature whose status is one of the documented codes; a
// call of another signature never gets a return; a MessageSend with a send time that is no
// number is refused as malformed, and one the daemon took has an identifier of 1 or more.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bus_names.h"
#include "core/component.h"
#include "daemon_context.h"
#include "fuzz_require.h"
#include "revovu/revovu.h"
#include "services/service_list.h"
#include "temp_registry.h"
#include "wire_message.h"

namespace {

using revovu::fuzz::Require;
using namespace revovu::daemon;

struct Method {
    const char* interface;
    const char* member;
    const char* in;   // the arguments it reads
    const char* out;  // the reply it gives
};

constexpr std::array<Method, 16> kMethods = {{
    {kComponentInterface, "MessageSend", "ssssdisi", "ii"},
    {kComponentInterface, "MessageDelete", "is", "ii"},
    {kComponentInterface, "SpoolerStart", "i", "ii"},
    {kComponentInterface, "SpoolerStop", "i", "ii"},
    {kComponentInterface, "SpoolerTransmitNow", "i", "ii"},
    {kComponentInterface, "SpoolerGetStatus", "i", "iiii"},
    {kComponentInterface, "ServiceGetNames", "", "ias"},
    {kComponentInterface, "ServiceGetProps", "s", "iis"},
    {kComponentInterface, "LibraryGetName", "", "is"},
    {kComponentInterface, "LibraryGetAPIVersion", "", "ii"},
    {kComponentInterface, "DeviceGetPorts", "", "ias"},
    {kComponentInterface, "MessageGetOutcome", "i", "isiiiidxs"},
    {kComponentInterface, "ConfigGetValue", "s", "ibsbu"},
    {kInboxInterface, "List", "", "a(xssdxss)"},
    {kInboxInterface, "Fetch", "x", "ixssdxss"},
    {kInboxInterface, "Delete", "x", "i"},
}};

// Signatures of the wrong shape for most methods: too few, too many, other types.
constexpr std::array<std::string_view, 10> kOtherSignatures = {
    "", "s", "i", "x", "d", "is", "ii", "sx", "ssssdis", "ssssdisis"};

constexpr std::array<int32_t, 10> kDocumentedStatus = {REVOVU_OK,
                                                       REVOVU_FAILED,
                                                       REVOVU_MISSING_POINTER,
                                                       REVOVU_MALFORMED,
                                                       REVOVU_NOT_SUPPORTED,
                                                       REVOVU_NOT_INITIALISED,
                                                       REVOVU_BUFFER_TOO_SMALL,
                                                       REVOVU_TEXT_TOO_LONG,
                                                       REVOVU_NO_SUCH_SERVICE,
                                                       REVOVU_DIALOG_OPEN};

constexpr int kMostCallsPerInput = 8;
constexpr size_t kMostBodyBytes = 2048;

// The component, started once on a registry of the run's own with a default service whose
// port no device holds, so a message can be taken and queued. Linked in rather than loaded,
// the library is attached here instead of by its load.
void StartComponentOnce() {
    static revovu::test::TempRegistry registry;
    static const bool started = [] {
        revovu::AttachModule();
        revovu::CService service;
        service.name = "Sms";
        service.port = "/nonexistent/revovu-fuzz";
        service.splitting = true;
        revovu::CServiceList services;
        Require(services.Add(service) && services.SetDefault("Sms"));
        Require(PVSyncInit(0) == REVOVU_OK);
        return true;
    }();
    (void)started;
}

int32_t Int32At(const std::string& body) {
    Require(body.size() >= sizeof(int32_t));
    int32_t value = 0;
    std::memcpy(&value, body.data(), sizeof value);
    return value;
}

// The daemon's objects on the server end of a socket pair, as the daemon has them on its bus,
// with a fresh store; the other end is written and read as raw bytes.
class DaemonPeer {
  public:
    explicit DaemonPeer(const std::string& storePath) : context_(DaemonOptions{}, storePath) {
        int fds[2];
        Require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0);
        peer_ = fds[1];
        sd_id128_t id;
        Require(sd_id128_randomize(&id) >= 0);
        Require(sd_bus_new(&context_.bus) >= 0);
        Require(sd_bus_set_fd(context_.bus, fds[0], fds[0]) >= 0);
        Require(sd_bus_set_server(context_.bus, 1, id) >= 0);
        Require(sd_bus_set_anonymous(context_.bus, 1) >= 0);
        Require(sd_bus_start(context_.bus) >= 0);
        Require(AddComponentObject(context_) >= 0 && AddInboxObject(context_) >= 0);
        // The token is "revovu" in hexadecimal.
        Write(std::string_view("\0AUTH ANONYMOUS 7265766f7675\r\nBEGIN\r\n", 37));
        Process();
        Read();
        Require(received_.starts_with("OK ") && received_.find("\r\n") != std::string::npos);
        received_.erase(0, received_.find("\r\n") + 2);
    }
    ~DaemonPeer() {
        close(peer_);
        sd_bus_flush_close_unref(context_.bus);
        context_.bus = nullptr;
    }
    DaemonPeer(const DaemonPeer&) = delete;
    DaemonPeer& operator=(const DaemonPeer&) = delete;

    // The call's one answer, handled as the daemon's main loop handles the bus.
    revovu::fuzz::WireMessage Call(const Method& m, std::string_view signature,
                                   std::string_view body) {
        Write(revovu::fuzz::MethodCall(++serial_, kObjectPath, m.interface, m.member, signature,
                                       body));
        Process();
        Read();
        std::optional<revovu::fuzz::WireMessage> answer = revovu::fuzz::TakeMessage(received_);
        Require(answer.has_value() && received_.empty());
        return *answer;
    }

  private:
    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = write(peer_, bytes.data(), bytes.size());
            Require(n > 0);
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    // Everything the bus has to do: the calls read and answered, the sends stored and queued.
    void Process() {
        for (int r; (r = sd_bus_process(context_.bus, nullptr)) != 0;) {
            Require(r > 0);
        }
        SubmitPending(context_);
        Require(sd_bus_flush(context_.bus) >= 0);
    }
    void Read() {
        char chunk[4096];
        for (ssize_t n; (n = recv(peer_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;) {
            received_.append(chunk, static_cast<size_t>(n));
        }
    }

    DaemonContext context_;
    int peer_ = -1;
    uint32_t serial_ = 0;
    std::string received_;
};

// Values of the signature's types taken from the input, marshalled as a sender would; texts
// may hold any byte. nonFinite tells whether a double was no number.
std::string TypedBody(std::string_view signature, FuzzedDataProvider& input, bool& nonFinite) {
    revovu::fuzz::WireWriter body;
    for (const char type : signature) {
        switch (type) {
            case 's':
                body.String(input.ConsumeRandomLengthString(300));
                break;
            case 'i':
                body.I32(input.ConsumeIntegral<int32_t>());
                break;
            case 'x':
                body.I64(input.ConsumeIntegral<int64_t>());
                break;
            case 'd': {
                const double value = std::bit_cast<double>(input.ConsumeIntegral<uint64_t>());
                nonFinite = nonFinite || !std::isfinite(value);
                body.Double(value);
                break;
            }
            default:
                Require(false);
        }
    }
    return body.bytes();
}

void CheckAnswer(const Method& m, std::string_view signature, bool nonFiniteTime,
                 const revovu::fuzz::WireMessage& answer) {
    constexpr uint8_t kMethodReturn = 2, kError = 3;
    if (answer.type == kError) {
        return;
    }
    Require(answer.type == kMethodReturn);
    Require(signature == m.in);
    Require(answer.signature == m.out);
    if (m.out[0] != 'i') {
        return;
    }
    const int32_t status = Int32At(answer.body);
    Require(std::find(kDocumentedStatus.begin(), kDocumentedStatus.end(), status) !=
            kDocumentedStatus.end());
    if (std::string_view(m.member) == "MessageSend") {
        Require(!nonFiniteTime || status == REVOVU_MALFORMED);
        const int32_t id = Int32At(answer.body.substr(sizeof(int32_t)));
        Require(status != REVOVU_OK || id >= 1);
    }
}

// The store of one input, on a memory file system where there is one: every message the
// daemon takes is committed with a sync, which a disk makes the slowest part of a run.
class StoreFile {
  public:
    StoreFile() {
        const std::filesystem::path shm("/dev/shm");
        const std::filesystem::path dir =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        path_ = dir / ("revovu-fuzz-store-" + std::to_string(getpid()));
    }
    ~StoreFile() { Remove(); }

    // The path of a store that does not exist yet.
    const std::string& Fresh() {
        Remove();
        return path_;
    }

  private:
    void Remove() {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(path_ + suffix);
        }
    }
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartComponentOnce();
    FuzzedDataProvider input(data, size);
    static StoreFile store;
    DaemonPeer daemon(store.Fresh());
    for (int call = 0; call < kMostCallsPerInput && input.remaining_bytes() > 0; ++call) {
        const Method& m = kMethods[input.ConsumeIntegralInRange<size_t>(0, kMethods.size() - 1)];
        const bool ownSignature = input.ConsumeIntegralInRange(0, 3) != 0;
        const std::string_view signature =
            ownSignature ? std::string_view(m.in)
                         : kOtherSignatures[input.ConsumeIntegralInRange<size_t>(
                               0, kOtherSignatures.size() - 1)];
        bool nonFinite = false;
        const std::string body = input.ConsumeBool()
                                     ? TypedBody(signature, input, nonFinite)
                                     : input.ConsumeBytesAsString(
                                           input.ConsumeIntegralInRange<size_t>(0, kMostBodyBytes));
        CheckAnswer(m, signature, nonFinite, daemon.Call(m, signature, body));
    }
    return 0;
}
