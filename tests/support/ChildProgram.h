// Starts the tests' child program (tests/child) as a process of its own, with its standard output
// on a pipe the test reads, for the tests that kill a process at a chosen moment or let it leave by
// itself. Spawning a fresh program, rather than forking the test, gives the child threads and
// stores of its own from its first line, as the game's next start has.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct Child {
    pid_t pid = -1; // -1 when it could not be started
    int out = -1;   // the read end of its standard output
};

inline Child startChild(const std::vector<std::string>& args)
{
    Child child;
    int fds[2];
    if (pipe(fds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    const std::string program = QV_CHILD_PROGRAM;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        child.pid = -1;
        return child;
    }
    child.out = fds[0];
    return child;
}

// The ints the child reported, read until its output closes.
inline std::vector<int> reportsOf(int fd)
{
    std::vector<int> reports;
    int n = 0;
    while (read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n))
        reports.push_back(n);
    return reports;
}

// Waits for the child to end; its wait status.
inline int waitForChild(const Child& child)
{
    int status = 0;
    if (waitpid(child.pid, &status, 0) != child.pid) return -1;
    return status;
}

} // namespace testsupport
