/*
 * Creates a pseudo-terminal and publishes its slave path through a symlink. Open prepares the
 * pair, the raw mode and an inotify watch for closes of the slave, and places the link last, so a
 * host that follows it meets a line already set up. Close takes all of this down, and Reopen does
 * both, giving a new pair at the same link path.
 */
#include "pty_link.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace revovu::sim {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void PlaceLink(const std::string& target, const std::string& linkPath) {
    struct stat existing {};
    // lstat looks at the link itself, so a symlink whose target is gone still counts as a symlink
    // and is replaced.
    if (lstat(linkPath.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        // Fail takes its reason from errno, which the successful lstat did not set.
        errno = EEXIST;
        Fail("will not replace " + linkPath + ", which is not a symlink");
    }
    // A new link under a temporary name, renamed over the old one: never a moment without it.
    std::string temporary = linkPath + ".new" + std::to_string(getpid());
    // A leftover of the same name would make symlink fail with EEXIST.
    unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0) {
        Fail("cannot create the link " + linkPath);
    }
    if (rename(temporary.c_str(), linkPath.c_str()) != 0) {
        unlink(temporary.c_str());
        Fail("cannot create the link " + linkPath);
    }
}

}  // namespace

PtyLink::PtyLink(std::string linkPath) : linkPath_(std::move(linkPath)) {
    Open();
}

void PtyLink::Reopen() {
    Close();
    Open();
}

void PtyLink::Open() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        Fail("cannot open a pseudo-terminal");
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        Fail("cannot name the pseudo-terminal");
    }
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        Fail("cannot open " + slavePath_);
    }
    // Raw until the host sets its own mode: a canonical, echoing line discipline would
    // answer the device's own output back to it.
    termios raw{};
    if (tcgetattr(slave_, &raw) != 0) {
        Fail("cannot read the line settings of " + slavePath_);
    }
    cfmakeraw(&raw);
    if (tcsetattr(slave_, TCSANOW, &raw) != 0) {
        Fail("cannot set the line settings of " + slavePath_);
    }
    // With O_NONBLOCK a write to a full pty fails with EAGAIN; without it, a host that does not
    // read would stall the device.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ < 0 || inotify_add_watch(watch_, slavePath_.c_str(), IN_CLOSE) < 0) {
        Fail("cannot watch " + slavePath_);
    }
    PlaceLink(slavePath_, linkPath_);
}

PtyLink::~PtyLink() {
    Close();
}

int PtyLink::UnreadByHost() const {
    int count = 0;
    // Asked of the slave side, because that is where bytes written to the master wait for the
    // host.
    return slave_ >= 0 && ioctl(slave_, FIONREAD, &count) == 0 ? count : 0;
}

void PtyLink::OnHostClosed() {
    alignas(inotify_event) char events[4096];
    bool closed = false;
    // Reads until the queue is empty, or watchFd would stay readable. What the events say is not
    // needed, since closes are all that is watched.
    while (read(watch_, events, sizeof events) > 0) {
        closed = true;
    }
    if (closed && slave_ >= 0) {
        ioctl(slave_, TIOCNXCL);
    }
}

void PtyLink::Close() {
    // A master_ of -1 marks a closed link, so the destructor after an explicit Close does not
    // unlink the path a second time.
    if (master_ < 0) {
        return;
    }
    unlink(linkPath_.c_str());
    close(watch_);
    close(slave_);
    close(master_);
    watch_ = slave_ = master_ = -1;
}

}  // namespace revovu::sim
