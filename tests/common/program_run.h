// Running another program from a test, on POSIX systems and on Windows alike: the program
// gets its arguments as they are (no shell reads them, so nothing needs quoting), its
// standard input through a pipe, and its standard output and error are kept apart.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/child_process.h"

namespace selvano::testing_support {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program did not end by itself (a signal, its deadline)
    std::string out;
    std::string err;
    std::uint64_t peakMemoryBytes = 0;  // the most memory it held at once; 0 where unknown
};

// A program started with arguments (UTF-8) whose standard input stays open for writing
// until CloseInput or Wait. Both outputs are read as they come, so a program that writes
// much to either never stalls on a full pipe. A program still running at its deadline is
// killed, so that a test fails instead of hanging.
class RunningProgram {
  public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                   std::chrono::seconds deadline = std::chrono::seconds(120));
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Writes all of bytes to the program's standard input; false once it reads no more.
    bool Write(std::string_view bytes);
    // Ends the program's standard input.
    void CloseInput();
    // Asks the program to end (SIGTERM on POSIX systems); Wait then tells how it ended.
    void Terminate();
    // The next line of standard output with its LF (the last one may have none) as soon as
    // the program has written it; nullopt once its output has ended.
    std::optional<std::string> ReadOutputLine();
    // Ends the input, waits for the program to end and returns what it wrote after the lines
    // read so far. Call it once.
    ProgramResult Wait();

  private:
    struct Output {
        std::string text;
        bool ended = false;
    };
    void Drain(ChildOutput which, Output& output);
    void KillAtDeadline(std::chrono::steady_clock::time_point deadline);

    std::unique_ptr<ChildProcess> child_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Output out_;
    Output err_;
    bool ended_ = false;
    bool killed_ = false;
    std::thread outReader_;
    std::thread errReader_;
    std::thread watchdog_;
};

// Runs a program to its end with input as its whole standard input.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::string_view input = {});

}  // namespace selvano::testing_support
