// Feeds arbitrary bytes to the settings reader as the text of conf.ini, from memory and
// from a file, and checks the settings it leaves against the file's rules worked out here
// on their own: lines end in LF (a CR before it is dropped), a byte-order mark may open
// the text, a "#" first makes a comment, KEY=VALUE splits at the first "=", spaces around
// key and value go, keys match in any case, and the last line of a key wins.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const selvano::ScreenshotSettings kBefore{"/before/", true};

std::string_view WithoutSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

bool SameInCapitals(std::string_view text, std::string_view capitals) {
    if (text.size() != capitals.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != capitals[i]) {
            return false;
        }
    }
    return true;
}

selvano::ScreenshotSettings Expected(std::string_view text) {
    selvano::ScreenshotSettings settings = kBefore;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::size_t equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = WithoutSpaces(line.substr(0, equals));
        const std::string_view value = WithoutSpaces(line.substr(equals + 1));
        if (SameInCapitals(key, "IMAGE_PATH")) {
            settings.ImagePath = value;
        } else if (SameInCapitals(key, "SCREENSHOT")) {
            settings.screenshotButtonVisible = SameInCapitals(value, "YES");
        }
    }
    return settings;
}

void RequireSame(const selvano::ScreenshotSettings& a, const selvano::ScreenshotSettings& b) {
    Require(a.ImagePath == b.ImagePath);
    Require(a.screenshotButtonVisible == b.screenshotButtonVisible);
}

// One file per fuzzing process, rewritten for every input and removed at exit.
class ScratchFile {
  public:
    ScratchFile() {
        path_ = "/tmp/settings_fuzz-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        Require(fd >= 0);
        ::close(fd);
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

const std::string& ScratchPath() {
    static const ScratchFile file;
    return file.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const selvano::ScreenshotSettings expected = Expected(text);

    std::istringstream in(text);
    selvano::ScreenshotSettings fromStream = kBefore;
    Require(selvano::ApplySettingsStream(in, fromStream) == selvano::SettingsReadResult::Read);
    RequireSame(fromStream, expected);

    std::ofstream(ScratchPath(), std::ios::binary | std::ios::trunc) << text;
    selvano::ScreenshotSettings fromFile = kBefore;
    Require(selvano::ReadSettings(ScratchPath(), fromFile) == selvano::SettingsReadResult::Read);
    RequireSame(fromFile, expected);
    return 0;
}
