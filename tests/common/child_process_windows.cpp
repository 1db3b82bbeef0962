#include <windows.h>
// GetProcessMemoryInfo
#include <psapi.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/child_process.h"

namespace selvano::testing_support {

namespace {

std::wstring Wide(const std::string& utf8) {
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

// One argument as the program's start-up code splits its command line again: quoted when
// it is empty or holds a blank or a quote; a quote is escaped with a backslash, and the
// backslashes right before a quote (or before the closing quote) are doubled.
std::wstring QuotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::string LastError() {
    return "error " + std::to_string(::GetLastError());
}

void CloseOnce(HANDLE& handle) {
    if (handle != nullptr) {
        ::CloseHandle(handle);
        handle = nullptr;
    }
}

// A pipe whose end for the program is inherited and whose end for this process is not.
void MakePipe(HANDLE& read, HANDLE& write, bool programReads) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&read, &write, &inherited, 0)) {
        throw std::runtime_error("cannot make a pipe: " + LastError());
    }
    ::SetHandleInformation(programReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

// The most memory the program has held at once so far; 0 when the system does not say.
std::uint64_t PeakMemory(HANDLE process) {
    PROCESS_MEMORY_COUNTERS memory{};
    return ::GetProcessMemoryInfo(process, &memory, sizeof memory) ? memory.PeakWorkingSetSize : 0;
}

}  // namespace

struct ChildProcess::Handles {
    HANDLE process = nullptr;
    HANDLE input = nullptr;
    HANDLE out = nullptr;
    HANDLE err = nullptr;
    std::uint64_t peakBeforeEnd = 0;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : handles_(std::make_unique<Handles>()) {
    HANDLE programInput = nullptr;
    HANDLE programOut = nullptr;
    HANDLE programErr = nullptr;
    MakePipe(programInput, handles_->input, true);
    MakePipe(handles_->out, programOut, false);
    MakePipe(handles_->err, programErr, false);

    // The program's name is taken as it stands, up to its closing quote: no escapes there.
    std::wstring commandLine = L"\"" + Wide(program) + L"\"";
    for (const std::string& argument : arguments) {
        commandLine += L" " + QuotedArgument(Wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = programInput;
    startup.hStdOutput = programOut;
    startup.hStdError = programErr;
    PROCESS_INFORMATION started{};
    // Only the three pipe ends are inheritable here; the tests start one program at a time.
    const BOOL ok = ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr,
                                     TRUE, 0, nullptr, nullptr, &startup, &started);
    const std::string reason = ok ? std::string() : LastError();
    for (HANDLE end : {programInput, programOut, programErr}) {
        ::CloseHandle(end);
    }
    if (!ok) {
        for (HANDLE end : {handles_->input, handles_->out, handles_->err}) {
            ::CloseHandle(end);
        }
        throw std::runtime_error("cannot start '" + program + "': " + reason);
    }
    ::CloseHandle(started.hThread);
    handles_->process = started.hProcess;
}

ChildProcess::~ChildProcess() {
    CloseOnce(handles_->input);
    CloseOnce(handles_->out);
    CloseOnce(handles_->err);
    CloseOnce(handles_->process);
}

bool ChildProcess::WriteInput(const char* bytes, std::size_t size) {
    while (size > 0 && handles_->input != nullptr) {
        DWORD put = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
        if (!::WriteFile(handles_->input, bytes, chunk, &put, nullptr)) {
            return false;  // the program has closed its end
        }
        bytes += put;
        size -= put;
    }
    return size == 0;
}

void ChildProcess::CloseInput() {
    CloseOnce(handles_->input);
}

std::size_t ChildProcess::ReadOutput(ChildOutput which, char* buffer, std::size_t size) {
    const HANDLE pipe = which == ChildOutput::kOut ? handles_->out : handles_->err;
    DWORD got = 0;
    // A broken pipe is the end of the output: the program has ended or closed it. (An
    // empty write of the program reads as nothing, and is no end.)
    while (got == 0) {
        if (!::ReadFile(pipe, buffer, static_cast<DWORD>(size), &got, nullptr)) {
            return 0;
        }
    }
    return got;
}

void ChildProcess::WaitForEnd() {
    // Wine forgets the figures of a program that has ended; there the peak is the one
    // before waiting (Windows keeps them, and the figure after the end counts too).
    handles_->peakBeforeEnd = PeakMemory(handles_->process);
    ::WaitForSingleObject(handles_->process, INFINITE);
}

void ChildProcess::Kill() {
    ::TerminateProcess(handles_->process, 1);
}

void ChildProcess::Terminate() {
    Kill();
}

ChildExit ChildProcess::Exit() {
    ChildExit exit;
    DWORD code = 0;
    if (::GetExitCodeProcess(handles_->process, &code)) {
        exit.code = static_cast<int>(code);
    }
    exit.peakMemoryBytes = std::max(handles_->peakBeforeEnd, PeakMemory(handles_->process));
    return exit;
}

}  // namespace selvano::testing_support
