/*
 * On Windows, replaces each file name whose last part holds * or ? with the files it matches,
 * found through FindFirstFileW and FindNextFileW, with names carried between UTF-8 and UTF-16. A
 * pattern that finds nothing stays as typed. Elsewhere the names pass through unchanged.
 */
#include "cli/wildcards.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "platform/file_io.h"
#endif

namespace selvano::cli {

#ifdef _WIN32

namespace {

std::string Utf8(const std::wstring& wide) {
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // Given -1 as the length, the size counts the closing null, so the string is one shorter; a
    // failed conversion (0) gives an empty string.
    std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
    return text;
}

// The files that pattern matches, each with the pattern's folder part before it.
std::vector<std::string> Matches(const std::string& pattern) {
    // ':' counts as a separator so "C:*.txt" keeps "C:" as its folder part.
    const std::size_t lastSeparator = pattern.find_last_of("\\/:");
    const std::string folder =
        lastSeparator == std::string::npos ? std::string() : pattern.substr(0, lastSeparator + 1);
    std::vector<std::string> found;
    WIN32_FIND_DATAW entry;
    const HANDLE search =
        ::FindFirstFileW(platform::PathFromUtf8(pattern).wstring().c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return found;
    }
    do {
        const std::wstring name = entry.cFileName;
        // "." and ".." are skipped, since a pattern such as "*" matches them too.
        if (name != L"." && name != L"..") {
            found.push_back(folder + Utf8(name));
        }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    // Sorted by the bytes of the UTF-8 names.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& names) {
    std::vector<std::string> expanded;
    for (const std::string& name : names) {
        const std::size_t lastSeparator = name.find_last_of("\\/:");
        const std::size_t lastPart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
        std::vector<std::string> matches;
        // The search starts after the last separator, so "a*\b.txt" is passed on as it is.
        if (name.find_first_of("*?", lastPart) != std::string::npos) {
            matches = Matches(name);
        }
        if (matches.empty()) {
            expanded.push_back(name);
        } else {
            expanded.insert(expanded.end(), matches.begin(), matches.end());
        }
    }
    return expanded;
}

#else

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& names) {
    return names;
}

#endif

}  // namespace selvano::cli
