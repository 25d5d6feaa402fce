// The pseudo-terminal the host talks to, reachable through a symlink at a path of the caller's
// choice. The device keeps the slave side open itself, so a host may close and reopen the
// line without the device seeing a hang-up, as with a modem that stays powered.
#pragma once

#include <string>

namespace revovu::sim {

class PtyLink {
  public:
    // Throws std::runtime_error when the pty or the link cannot be made. An existing symlink
    // at the path is replaced; anything else there is left alone and is an error.
    explicit PtyLink(std::string linkPath);
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    int masterFd() const { return master_; }
    // Readable when the host has closed the line; then call OnHostClosed.
    int watchFd() const { return watch_; }
    // A serial port forgets TIOCEXCL at its last close; a pty that the device keeps open would
    // keep it, and no host without privileges could open the line again.
    void OnHostClosed();
    const std::string& slavePath() const { return slavePath_; }
    // Bytes the device wrote that the host has not read yet.
    int UnreadByHost() const;
    // Ends the line: the host's side sees a hang-up, and the link goes away.
    void Close();
    // After Close: a new pty at the same link, as a device plugged in again.
    void Reopen();

  private:
    void Open();

    std::string linkPath_;
    std::string slavePath_;
    int master_ = -1;
    int slave_ = -1;
    int watch_ = -1;
};

}  // namespace revovu::sim
