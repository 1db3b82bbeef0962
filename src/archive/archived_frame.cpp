/*
 * Maps each source kind to the name the archive stores and back through one table, searched front
 * to back both ways; a name must match exactly, and an unknown name gives nothing.
 */
#include "archive/archived_frame.h"

#include <array>
#include <utility>

namespace selvano {

namespace {

constexpr std::array<std::pair<FrameSourceKind, std::string_view>, 5> kKindNames{{
    {FrameSourceKind::Log, "log"},
    {FrameSourceKind::FollowedLog, "followed-log"},
    {FrameSourceKind::Recording, "recording"},
    {FrameSourceKind::SoundCard, "sound-card"},
    {FrameSourceKind::Import, "import"},
}};

}  // namespace

std::string_view SourceKindName(FrameSourceKind kind) {
    for (const auto& [k, name] : kKindNames) {
        if (k == kind) {
            return name;
        }
    }
    // Only a value outside the five listed kinds gets here; it is named as a log.
    return "log";
}

std::optional<FrameSourceKind> SourceKindNamed(std::string_view name) {
    for (const auto& [kind, n] : kKindNames) {
        if (n == name) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace selvano
