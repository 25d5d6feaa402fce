#include "platform/data_protection_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace revovu {
namespace {

// Moves size bytes through read or write, going on after interruptions and short counts.
template <typename Transfer, typename Byte>
bool TransferAll(Transfer transfer, int fd, Byte* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = transfer(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, unsigned char* data, size_t size) {
    return TransferAll(::read, fd, data, size);
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    return TransferAll(::write, fd, data, size);
}

// false with errno ENOENT when there is no file; false otherwise when it is not a key to trust.
bool ReadKeyFile(const std::string& path, MachineKey& key) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool trusted = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                   (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(key.size());
    bool read = trusted && ReadAll(fd, key.data(), key.size());
    close(fd);
    errno = 0;
    return read;
}

bool WriteNewKeyFile(const std::string& path) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());  // mode 0600
    if (fd < 0) {
        return false;
    }
    MachineKey fresh;
    randombytes_buf(fresh.data(), fresh.size());
    bool written =
        fchmod(fd, 0600) == 0 && WriteAll(fd, fresh.data(), fresh.size()) && fsync(fd) == 0;
    close(fd);
    // link() never replaces: when another process got there first, its key stays.
    bool placed = written && (link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
    unlink(temporary.c_str());
    return placed;
}

}  // namespace

bool LoadMachineKey(const std::string& path, bool create, MachineKey& key) {
    if (ReadKeyFile(path, key)) {
        return true;
    }
    if (!create || errno != ENOENT) {
        return false;
    }
    return WriteNewKeyFile(path) && ReadKeyFile(path, key);
}

}  // namespace revovu
