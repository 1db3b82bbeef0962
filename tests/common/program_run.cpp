/*
 * Runs a child program with three helper threads that the constructor starts: two readers copy
 * standard output and error into buffers, and a watchdog kills the child if it is still running at
 * the deadline. One mutex guards the buffers and the ended_ and killed_ flags. One condition
 * variable is signalled whenever a buffer grows, an output ends or the program ends, which wakes
 * ReadOutputLine and the watchdog. Wait joins all three threads before it hands over the buffers,
 * so it must come last; the destructor kills a child that is still running and then waits for it.
 */
#include "common/program_run.h"

namespace selvano::testing_support {

RunningProgram::RunningProgram(const std::string& program,
                               const std::vector<std::string>& arguments,
                               std::chrono::seconds deadline)
    : child_(std::make_unique<ChildProcess>(program, arguments)) {
    // The lambdas capture this; every member they touch is declared before the threads, so it is
    // already constructed when they start.
    outReader_ = std::thread([this] { Drain(ChildOutput::kOut, out_); });
    errReader_ = std::thread([this] { Drain(ChildOutput::kErr, err_); });
    watchdog_ = std::thread(
        [this, end = std::chrono::steady_clock::now() + deadline] { KillAtDeadline(end); });
}

RunningProgram::~RunningProgram() {
    // watchdog_ stops being joinable once Wait has joined it, so after an explicit Wait the
    // destructor does nothing.
    if (watchdog_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            if (!ended_) {
                // Setting killed_ under the same lock as the kill makes Wait report -1 whatever
                // exit code the child leaves.
                killed_ = true;
                child_->Kill();
            }
        }
        Wait();
    }
}

bool RunningProgram::Write(std::string_view bytes) {
    return child_->WriteInput(bytes.data(), bytes.size());
}

void RunningProgram::CloseInput() {
    child_->CloseInput();
}

void RunningProgram::Terminate() {
    const std::lock_guard lock(mutex_);
    if (!ended_) {
        child_->Terminate();
    }
}

std::optional<std::string> RunningProgram::ReadOutputLine() {
    std::unique_lock lock(mutex_);
    // Wakes only when a whole line is buffered or standard output has ended, so a final line
    // without LF comes out only after the end.
    changed_.wait(lock, [this] { return out_.ended || out_.text.find('\n') != std::string::npos; });
    if (out_.text.empty()) {
        return std::nullopt;
    }
    const std::size_t end = out_.text.find('\n');
    // With no LF the output has ended, and the rest of the text is the last line.
    const std::size_t size = end == std::string::npos ? out_.text.size() : end + 1;
    std::string line = out_.text.substr(0, size);
    out_.text.erase(0, size);
    return line;
}

ProgramResult RunningProgram::Wait() {
    // Closing input first lets a program that reads standard input to its end finish; otherwise
    // WaitForEnd could block until the watchdog kills it.
    child_->CloseInput();
    child_->WaitForEnd();
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
    }
    // The watchdog wakes on ended_ and returns without killing; ReadOutputLine waiters are woken
    // too.
    changed_.notify_all();
    watchdog_.join();
    outReader_.join();
    errReader_.join();
    const ChildExit exit = child_->Exit();
    ProgramResult result;
    // A child killed by the watchdog or the destructor reports -1, not its own exit code.
    result.exitCode = killed_ ? -1 : exit.code;
    result.peakMemoryBytes = exit.peakMemoryBytes;
    result.out = std::move(out_.text);
    result.err = std::move(err_.text);
    return result;
}

void RunningProgram::Drain(ChildOutput which, Output& output) {
    char buffer[65536];
    for (;;) {
        // A read of 0 bytes marks the end of that output. ended is set under the same lock as the
        // last append, so a waiter sees both together.
        const std::size_t got = child_->ReadOutput(which, buffer, sizeof buffer);
        {
            const std::lock_guard lock(mutex_);
            output.text.append(buffer, got);
            output.ended = got == 0;
        }
        changed_.notify_all();
        if (got == 0) {
            return;
        }
    }
}

void RunningProgram::KillAtDeadline(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // wait_until returns false only when the deadline passed and ended_ was still false.
    if (!changed_.wait_until(lock, deadline, [this] { return ended_; })) {
        killed_ = true;
        child_->Kill();
    }
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::string_view input) {
    // Uses the default 120-second deadline; the result of Write is not checked, and Wait closes
    // the input after it.
    RunningProgram running(program, arguments);
    running.Write(input);
    return running.Wait();
}

}  // namespace selvano::testing_support
