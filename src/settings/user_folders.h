// The user's own folders for this program, as the desktop's conventions place them
// (the XDG folders on Linux, the local application data on Windows). The window and the
// command line find the same files through these.
#pragma once

#include <filesystem>
#include <optional>

namespace selvano {

// The user's own conf.ini, or nothing where the user has no home.
std::optional<std::filesystem::path> UserSettingsFile();

// Where the program keeps the user's data (such as the frames waiting to be shared).
std::optional<std::filesystem::path> UserDataFolder();

}  // namespace selvano
