#include "settings/user_folders.h"

#include <cstdlib>

#include "platform/file_io.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;

const fs::path kProgramFolder = fs::path("selvano") / "selvano-decoder";

[[maybe_unused]] std::optional<fs::path> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return platform::PathFromUtf8(value);
}

// The XDG folder named by variable, else fallback under the home folder.
std::optional<fs::path> UserFolder([[maybe_unused]] const char* variable,
                                   [[maybe_unused]] const char* fallback) {
#ifdef _WIN32
    // In UTF-16: the narrow environment is in the ANSI code page.
    const wchar_t* localData = _wgetenv(L"LOCALAPPDATA");
    const auto base = localData != nullptr && *localData != L'\0'
                          ? std::optional<fs::path>(localData)
                          : std::nullopt;
#else
    auto base = FromEnvironment(variable);
    if (!base || base->is_relative()) {  // a relative XDG folder is to be ignored
        const auto home = FromEnvironment("HOME");
        if (!home) {
            return std::nullopt;
        }
        base = *home / fallback;
    }
#endif
    if (!base) {
        return std::nullopt;
    }
    return *base / kProgramFolder;
}

}  // namespace

std::optional<fs::path> UserSettingsFile() {
    const auto folder = UserFolder("XDG_CONFIG_HOME", ".config");
    return folder ? std::optional(*folder / "conf.ini") : std::nullopt;
}

std::optional<fs::path> UserDataFolder() {
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

}  // namespace selvano
