// A started program and the three pipes of its standard streams: the part of running a
// program that is written once for POSIX systems and once for Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace selvano::testing_support {

enum class ChildOutput { kOut, kErr };

struct ChildExit {
    int code = -1;  // -1 when it did not end by itself
    std::uint64_t peakMemoryBytes = 0;
};

class ChildProcess {
  public:
    // Starts program with arguments (UTF-8); throws std::runtime_error when it cannot.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes all bytes to the standard input; false once the program reads no more.
    bool WriteInput(const char* bytes, std::size_t size);
    void CloseInput();
    // Reads what the program wrote to one output, blocking until there is some; 0 once it
    // has ended. Each output may be read from its own thread.
    std::size_t ReadOutput(ChildOutput which, char* buffer, std::size_t size);
    // Waits until the program has ended, leaving it to Exit to collect.
    void WaitForEnd();
    // Ends a program that has not ended yet; safe from another thread than WaitForEnd.
    void Kill();
    // Asks the program to end (SIGTERM, as a service manager does); on Windows, which has
    // no such request, ends it as Kill does.
    void Terminate();
    // How the program ended; after WaitForEnd.
    ChildExit Exit();

  private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace selvano::testing_support
