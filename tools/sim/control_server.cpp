/*
 * Serves line-based JSON requests on a Unix socket, without a thread or loop of its own. The
 * caller waits on the descriptors from fds() and passes a readable one to OnReadable, which
 * accepts a connection or collects bytes until a line is complete. Each complete line goes through
 * the handler, and the reply is sent before the next line is looked at. The connections_ map ties
 * a descriptor to its unfinished line, and its entries live as long as the descriptor is open.
 */
#include "control_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace revovu::sim {
namespace {

// A request longer than this is no request of ours; the connection is dropped.
constexpr size_t kMaxRequest = 1 << 20;

}  // namespace

ControlServer::ControlServer(std::string path, Handler handler)
    : path_(std::move(path)), handler_(std::move(handler)) {
    if (path_.empty()) {
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero, so a path that fills sun_path exactly is
    // already too long.
    if (path_.size() >= sizeof address.sun_path) {
        throw std::runtime_error("control socket path too long: " + path_);
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A socket file left by an earlier run would make bind fail with "address in use".
    unlink(path_.c_str());
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0) {
        throw std::runtime_error("cannot open control socket " + path_ + ": " +
                                 std::strerror(errno));
    }
}

ControlServer::~ControlServer() {
    for (const auto& [fd, pending] : connections_) {
        close(fd);
    }
    // Without a listener no file was made at this path, so nothing is removed.
    if (listener_ >= 0) {
        close(listener_);
        unlink(path_.c_str());
    }
}

// The set changes when a connection is accepted or dropped, so ask again before each wait.
std::vector<int> ControlServer::fds() const {
    std::vector<int> all;
    if (listener_ >= 0) {
        all.push_back(listener_);
    }
    for (const auto& [fd, pending] : connections_) {
        all.push_back(fd);
    }
    return all;
}

void ControlServer::OnReadable(int fd) {
    if (fd == listener_) {
        Accept();
        return;
    }
    char buffer[4096];
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    // Zero means that the peer has closed; other errors end the connection as well.
    if (count <= 0) {
        Drop(fd);
        return;
    }
    std::string& pending = connections_[fd];
    pending.append(buffer, static_cast<size_t>(count));
    // One read may bring several requests or part of one. What follows the last line end stays for
    // the next read.
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        Serve(fd, line);
    }
    // Measured after the complete lines are taken out, so it limits the unfinished one. Drop
    // destroys the string that pending refers to; nothing may use it afterwards.
    if (pending.size() > kMaxRequest) {
        Drop(fd);
    }
}

void ControlServer::Accept() {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        connections_.emplace(fd, std::string());
    }
}

void ControlServer::Serve(int fd, const std::string& line) {
    nlohmann::json reply;
    // Broken JSON and a throwing handler both become an error reply, and the connection stays
    // open.
    try {
        reply = handler_(nlohmann::json::parse(line));
    } catch (const std::exception& e) {
        reply = {{"ok", false}, {"error", e.what()}};
    }
    // Replies are short and the socket blocking: a test that asks waits for the answer.
    std::string text = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE.
    send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

void ControlServer::Drop(int fd) {
    close(fd);
    connections_.erase(fd);
}

}  // namespace revovu::sim
