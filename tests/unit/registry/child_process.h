// Runs another program and collects its exit status and output.
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace revovu::test {

struct ChildResult {
    int status = -1;  // exit status, or -1 when the child could not run or was killed
    std::string out;
    std::string err;
};

class Child {
  public:
    // Starts program with args; its stdout and stderr go to pipes, stdin to input.
    explicit Child(const std::vector<std::string>& command, const std::string& input = "") {
        int out[2], err[2], in[2];
        if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
        std::vector<char*> argv;
        for (const std::string& arg : command) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        // Small inputs only: the child reads all of it before it writes much.
        if (pid_ > 0 && !input.empty()) {
            (void)!write(in[1], input.data(), input.size());
        }
        close(in[1]);
        outFd_ = out[0];
        errFd_ = err[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Collects both outputs until the child closes them, then waits for its end.
    ChildResult Wait() {
        ChildResult result;
        DrainBoth(result.out, result.err);
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
        pid_ = -1;
        return result;
    }
    ~Child() {
        if (pid_ > 0) {
            Wait();
        }
    }

  private:
    void DrainBoth(std::string& out, std::string& err) {
        pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        std::string* texts[2] = {&out, &err};
        int open = (outFd_ >= 0) + (errFd_ >= 0);
        while (open > 0 && poll(fds, 2, -1) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) {
                    continue;
                }
                char buffer[4096];
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    texts[i]->append(buffer, static_cast<size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        outFd_ = errFd_ = -1;
    }

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
};

inline ChildResult Run(const std::vector<std::string>& command, const std::string& input = "") {
    return Child(command, input).Wait();
}

}  // namespace revovu::test
