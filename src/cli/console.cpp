/*
 * Gives the command line and the standard streams one form on every system: UTF-8 arguments and
 * byte-exact streams. On Windows the arguments are read again from the wide command line and
 * converted. Input files are opened through a platform descriptor that is then wrapped in a stdio
 * stream. The standard streams switch to binary mode, and the console's output code page is set to
 * UTF-8 and restored at exit. Elsewhere argv, fopen and the streams already serve, so each
 * function passes through or does nothing.
 */
#include "cli/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
// CommandLineToArgvW
#include <shellapi.h>

#include "platform/file_io.h"
#endif

namespace selvano::cli {

#ifdef _WIN32

std::vector<std::string> Utf8Arguments(int, char**) {
    int count = 0;
    // The first entry of the wide argument list is the program's name, so the loop starts at 1,
    // just as argv + 1 does elsewhere.
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        // With length -1 the size counts the terminating zero, so the string is made one shorter;
        // the second call writes that zero into the slot std::string keeps past its end.
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
        arguments.push_back(std::move(argument));
    }
    ::LocalFree(wide);
    return arguments;
}

std::FILE* OpenInput(const std::string& utf8Path) {
    // Opened the platform's way, which tells a folder (EISDIR) from a file that may not be
    // read, where _wfopen says "Permission denied" for both.
    const int fd = platform::OpenForReading(utf8Path);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (file == nullptr) {
        // errno is saved across Close, so the caller sees the error of _fdopen and not one Close
        // may set.
        const int error = errno;
        platform::Close(fd);
        errno = error;
    }
    return file;
}

void UseBinaryStandardStreams() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

namespace {

UINT& ConsoleCodePageBefore() {
    // Stays 0 until UseUtf8Console changes the code page; the atexit handler reads it back.
    static UINT before = 0;
    return before;
}

}  // namespace

void UseUtf8Console() {
    const UINT before = ::GetConsoleOutputCP();  // 0 without a console
    // No console, a console already in UTF-8, or a failed switch leaves nothing to restore, so no
    // exit handler is registered.
    if (before == 0 || before == CP_UTF8 || !::SetConsoleOutputCP(CP_UTF8)) {
        return;
    }
    ConsoleCodePageBefore() = before;
    std::atexit([] { ::SetConsoleOutputCP(ConsoleCodePageBefore()); });
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::FILE* OpenInput(const std::string& utf8Path) {
    return std::fopen(utf8Path.c_str(), "rb");
}

void UseBinaryStandardStreams() {}

void UseUtf8Console() {}

#endif

}  // namespace selvano::cli
