// The control socket: a Unix stream socket through which a test talks to the running device,
// one JSON request a line, one JSON reply a line.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace revovu::sim {

class ControlServer {
  public:
    using Handler = std::function<nlohmann::json(const nlohmann::json& request)>;

    // An empty path opens no socket. Throws std::runtime_error when the socket cannot be made.
    ControlServer(std::string path, Handler handler);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // The listening socket and every open connection, to wait on.
    std::vector<int> fds() const;
    void OnReadable(int fd);

  private:
    void Accept();
    void Serve(int fd, const std::string& line);
    void Drop(int fd);

    std::string path_;
    Handler handler_;
    int listener_ = -1;
    std::map<int, std::string> connections_;  // fd -> bytes of an unfinished request
};

}  // namespace revovu::sim
