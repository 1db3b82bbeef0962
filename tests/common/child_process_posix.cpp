/*
 * Runs a program for the tests on POSIX systems. posix_spawn starts it with its standard streams
 * on three pipes. Once it has started, this process closes the program's ends, so a read of an
 * output sees end of file when the program ends. The caller writes and closes the input, reads
 * each output, calls WaitForEnd, which leaves the program unreaped, and then Exit, which reaps it
 * with wait4 and takes its peak memory.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "common/child_process.h"

// Passed to posix_spawn so the program gets this process's environment.
extern char** environ;

namespace selvano::testing_support {

namespace {

// A pipe whose ends no other started program inherits.
void MakePipe(int (&ends)[2]) {
    // The copies made by adddup2 at 0, 1 and 2 do not carry the flag, so only they survive the
    // program's exec.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
}

void CloseOnce(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // Marks the end closed, so the destructor after CloseInput does not close it again or
        // close a reused number.
        fd = -1;
    }
}

// Writes to a pipe whose reader may have gone, without the SIGPIPE that would end this
// process: the signal is held back in this thread, and taken off again when it came.
bool WriteWithoutSigpipe(int fd, const char* bytes, std::size_t size) {
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool written = true;
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            written = false;
            if (errno == EPIPE) {
                const timespec now{};
                // A zero timeout only polls, taking the pending SIGPIPE if it came, so restoring
                // the mask afterwards does not deliver it.
                while (::sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
                }
            }
            break;
        }
        // A pipe may take only part of the bytes; the loop goes on from where the write stopped.
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

}  // namespace

struct ChildProcess::Handles {
    pid_t pid = -1;
    int input = -1;
    int out = -1;
    int err = -1;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : handles_(std::make_unique<Handles>()) {
    int input[2];
    int out[2];
    int err[2];
    MakePipe(input);
    MakePipe(out);
    MakePipe(err);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int error =
        ::posix_spawn(&handles_->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // Without this, this process would hold the write ends of the output pipes, and ReadOutput
    // would never see end of file.
    for (int fd : {input[0], out[1], err[1]}) {
        ::close(fd);
    }
    handles_->input = input[1];
    handles_->out = out[0];
    handles_->err = err[0];
    if (error != 0) {
        const std::string reason = std::strerror(error);
        for (int fd : {input[1], out[0], err[0]}) {
            ::close(fd);
        }
        throw std::runtime_error("cannot start '" + program + "': " + reason);
    }
}

ChildProcess::~ChildProcess() {
    CloseOnce(handles_->input);
    CloseOnce(handles_->out);
    CloseOnce(handles_->err);
}

bool ChildProcess::WriteInput(const char* bytes, std::size_t size) {
    return handles_->input >= 0 && WriteWithoutSigpipe(handles_->input, bytes, size);
}

void ChildProcess::CloseInput() {
    CloseOnce(handles_->input);
}

// read returns 0 at end of file; any error other than EINTR is also returned as 0, as an end.
std::size_t ChildProcess::ReadOutput(ChildOutput which, char* buffer, std::size_t size) {
    const int fd = which == ChildOutput::kOut ? handles_->out : handles_->err;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

void ChildProcess::WaitForEnd() {
    // The program is left unreaped, so that its number cannot go to another program
    // before Kill has no more use for it.
    siginfo_t info{};
    // WNOWAIT waits for the end but leaves the status for wait4 in Exit.
    while (::waitid(P_PID, static_cast<id_t>(handles_->pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
}

void ChildProcess::Kill() {
    ::kill(handles_->pid, SIGKILL);
}

void ChildProcess::Terminate() {
    ::kill(handles_->pid, SIGTERM);
}

ChildExit ChildProcess::Exit() {
    int status = 0;
    rusage usage{};
    while (::wait4(handles_->pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ChildExit exit;
    // A program ended by a signal, as by Kill or Terminate, has code -1.
    exit.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    exit.peakMemoryBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes
    return exit;
}

}  // namespace selvano::testing_support
