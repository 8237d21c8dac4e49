// Runs the real desktop program as a child process and collects what it did: its exit status
// (or the signal that ended it), and its standard output and standard error kept apart, so a
// test can tell where a message went. `whileRunning`, when given, is called with the child's
// process id while it runs (to send it a signal), and the child is then waited for. `beforeStart`,
// when given, runs in the child before the program starts (to give it a disk of its own); when it
// answers false the child ends with status 125.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace programtest {

struct ProgramRun {
    int exitCode = -1; // -1 when the program did not exit by itself
    int signal = 0;    // the signal that killed it, when one did
    std::string out;
    std::string err;
};

inline std::string readWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `args` are the program's arguments (without the program itself); `cwd` is its working directory.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& cwd, std::function<void(pid_t)> whileRunning = nullptr,
                             std::function<bool()> beforeStart = nullptr)
{
    const std::filesystem::path outFile = cwd / ".program-stdout";
    const std::filesystem::path errFile = cwd / ".program-stderr";
    ProgramRun run;
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(127);
        if (beforeStart && !beforeStart()) _exit(125);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (whileRunning) whileRunning(child);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = readWholeFile(outFile);
    run.err = readWholeFile(errFile);
    std::error_code ec;
    std::filesystem::remove(outFile, ec);
    std::filesystem::remove(errFile, ec);
    return run;
}

} // namespace programtest
