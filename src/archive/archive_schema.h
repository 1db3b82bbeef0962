// The archive's tables, version by version. A file's PRAGMA user_version says which
// version it holds; each migration takes a file from one version to the next, so a file
// written by any earlier version of the program is brought up to date in place.
#pragma once

#include <span>
#include <string_view>

namespace selvano {

// The SQL of each migration: entry i takes a file from version i to version i + 1.
std::span<const std::string_view> ArchiveMigrations();

// The version from which a file keeps its channels packed in blocks as this program makes
// them: a file brought up to it from an earlier one has its blocks made from the frames it
// holds.
int ArchiveVersionWithChannelBlocks();

// The newest version this program knows; a file of a newer one is left alone.
int ArchiveSchemaVersion();

}  // namespace selvano
