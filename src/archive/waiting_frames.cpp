/*
 * Writes frames an archive could not take to uniquely named text files in a waiting folder, and
 * later reads them back into a store. KeepWaitingFrames renders frames with TextOf, a header line
 * followed by one tab-separated row per frame, and writes that text as a new file.
 * StoreWaitingFrames lists the folder in name order and claims each file. It parses the file with
 * WaitingFramesOf and FrameOf, hands the frames to the store, and removes the file only after the
 * store accepts them. A file parses whole or not at all: one bad row refuses it.
 */
#include "archive/waiting_frames.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <random>
#include <system_error>

#include "archive/tab_fields.h"
#include "share/queue_files.h"

namespace selvano {

namespace {

namespace fs = std::filesystem;

// The first line of every waiting file; a later format takes another.
constexpr std::string_view kHeader = "selvano waiting frames 1";
// When the folder is read back, only names with this extension that are not temporary names are
// taken.
constexpr std::string_view kExtension = ".frames";

// Splits at every separator and always returns at least one part. Text of a, tab, b, tab gives
// "a", "b" and an empty last part. Empty text gives one empty part.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Parses the whole text as a number. Leftover characters, empty text or a value out of range all
// give nothing.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// received ms, station, own (1 or 0), lowest confidence (empty when none), source kind,
// source name, frame line.
std::string TextOf(std::span<const ArchivedFrame> frames) {
    std::string text(kHeader);
    text += '\n';
    for (const ArchivedFrame& frame : frames) {
        // Written as a bare integer count; FrameOf reads this same field back as milliseconds.
        text += std::to_string(frame.receivedUtc.time_since_epoch().count());
        text += '\t';
        AppendTabField(text, frame.station);
        // The own-station flag sits between the station and the confidence field; FrameOf refuses
        // any value other than 1 or 0.
        text += frame.ownStation ? "\t1\t" : "\t0\t";
        // A frame without a lowest confidence leaves this field empty, which is how FrameOf tells
        // the two cases apart.
        if (frame.lowestConfidence) {
            // Nine significant digits give a float back exactly.
            char confidence[32];
            const auto written =
                std::to_chars(confidence, confidence + sizeof confidence, *frame.lowestConfidence);
            text.append(confidence, written.ptr);
        }
        text += '\t';
        text += SourceKindName(frame.source.kind);
        text += '\t';
        AppendTabField(text, frame.source.name);
        text += '\t';
        AppendTabField(text, frame.line);
        text += '\n';
    }
    return text;
}

// Escaped fields hold no raw tabs, so a row must split into exactly seven fields. A single field
// that fails to parse or unescape refuses the whole row.
std::optional<ArchivedFrame> FrameOf(std::string_view row) {
    const std::vector<std::string_view> fields = SplitAt(row, '\t');
    if (fields.size() != 7 || (fields[2] != "0" && fields[2] != "1")) {
        return std::nullopt;
    }
    const auto ms = NumberOf<std::int64_t>(fields[0]);
    auto station = UnescapedTabField(fields[1]);
    const auto kind = SourceKindNamed(fields[4]);
    auto sourceName = UnescapedTabField(fields[5]);
    auto line = UnescapedTabField(fields[6]);
    if (!ms || !station || !kind || !sourceName || !line) {
        return std::nullopt;
    }
    ArchivedFrame frame{std::move(*line), ReceptionTime(std::chrono::milliseconds(*ms)),
                        FrameSource{*kind, std::move(*sourceName)}, std::move(*station),
                        fields[2] == "1"};
    // An empty fourth field means no lowest confidence. Anything else must parse whole as a float.
    if (!fields[3].empty()) {
        const auto confidence = NumberOf<float>(fields[3]);
        if (!confidence) {
            return std::nullopt;
        }
        frame.lowestConfidence = *confidence;
    }
    return frame;
}

}  // namespace

// Appends to the whole path rather than replacing an extension, so "log.sqlite" gives
// "log.sqlite.waiting" in the same folder.
fs::path WaitingFramesFolder(const fs::path& archiveFile) {
    fs::path folder = archiveFile;
    folder += ".waiting";
    return folder;
}

Expected<fs::path, std::string> KeepWaitingFrames(const fs::path& folder,
                                                  std::span<const ArchivedFrame> frames) {
    std::error_code made;
    // An existing folder is no error here.
    fs::create_directories(folder, made);
    if (made) {
        return Unexpected<std::string>("the folder " + folder.string() +
                                       " cannot be made: " + made.message());
    }
    const std::string text = TextOf(frames);
    // Named by the time it was written, earlier files first, and a random part so that
    // two programs ending at once take two names.
    std::random_device random;
    // Up to ten names are tried. Only a name already taken leads to another attempt; any other
    // write failure ends the call at once.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // The millisecond time comes first, so sorting the names as text lists files in the order
        // they were written, as long as the times have the same number of digits.
        const fs::path path = folder / (std::to_string(now) + "-" + std::to_string(random()) +
                                        std::string(kExtension));
        const FileToWrite file{path.string(), text};
        // WriteNewFiles takes a span of files. Here the span holds one, so its one result is at
        // the front.
        const auto written = WriteNewFiles(folder, {&file, 1});
        if (written.front()) {
            return path;
        }
        if (!written.front().error().nameTaken) {
            return Unexpected<std::string>(path.string() +
                                           " cannot be written: " + written.front().error().reason);
        }
    }
    return Unexpected<std::string>("no free name for a file in " + folder.string());
}

std::optional<std::vector<ArchivedFrame>> WaitingFramesOf(std::string_view text) {
    // A text not ending in a newline is taken as cut short and refused. The header line alone with
    // its newline gives an empty list of frames.
    if (text.empty() || text.back() != '\n') {
        return std::nullopt;
    }
    text.remove_suffix(1);
    const std::vector<std::string_view> rows = SplitAt(text, '\n');
    // SplitAt never returns an empty vector, so the front row always exists.
    if (rows.front() != kHeader) {
        return std::nullopt;
    }
    std::vector<ArchivedFrame> frames;
    // Row zero is the header. A blank row among the rest fails FrameOf and refuses the file.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto frame = FrameOf(rows[i]);
        if (!frame) {
            return std::nullopt;
        }
        frames.push_back(std::move(*frame));
    }
    return frames;
}

WaitingFramesStored StoreWaitingFrames(FrameStore& store, const fs::path& folder) {
    WaitingFramesStored stored;
    std::error_code error;
    // A missing folder, or one that cannot be checked, means nothing waits, and the result is
    // empty.
    if (!fs::is_directory(folder, error)) {
        return stored;
    }
    RemoveAbandonedTemporaries(folder);
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        if (item.path().extension() == kExtension &&
            !IsTemporaryName(item.path().filename().string())) {
            files.push_back(item.path());
        }
    }
    // Names begin with the writing time, so older files are stored first.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const auto claim = ClaimFile(path);
        if (!claim) {
            continue;  // gone, or another program stores it now
        }
        const auto text = ReadWholeFile(path);
        if (!text) {
            stored.problems.push_back(path.string() + " cannot be read");
            continue;
        }
        const auto frames = WaitingFramesOf(*text);
        if (!frames) {
            // A damaged file is renamed so that later starts do not read it again. If the rename
            // fails, the file stays in place and the message says nothing of where it is kept.
            fs::path aside = path;
            aside += ".damaged";
            std::error_code moved;
            fs::rename(path, aside, moved);
            stored.problems.push_back(
                path.string() + " holds no frames this program can read" +
                (moved ? std::string() : "; it is kept as " + aside.string()));
            continue;
        }
        const auto count = store.Store(*frames);
        if (!count) {
            stored.problems.push_back("the frames waiting in " + path.string() +
                                      " cannot be archived yet: " + count.error());
            // The archive fails for every file alike.
            break;
        }
        // Counts from each stored file are added together.
        stored.count.added += count->added;
        stored.count.alreadyHad += count->alreadyHad;
        stored.count.waiting += count->waiting;
        std::error_code removed;
        fs::remove(path, removed);
        if (removed) {
            // Stored all the same: the next start finds them in the archive already.
            stored.problems.push_back(path.string() + " cannot be removed: " + removed.message());
        }
        // Counted once its frames are stored, whether or not the removal above succeeded.
        ++stored.files;
    }
    return stored;
}

}  // namespace selvano
