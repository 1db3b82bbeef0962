#include "scan/scanned_log_lines.h"

namespace selvano {

namespace {

constexpr std::string_view kWhitespace = " \t\r\v\f";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

struct FoundFrame {
    std::uint64_t begin;
    std::uint64_t end;
    std::optional<ReceptionTime> receivedUtc;
    std::string text;  // normalised
    bool wrapped;      // put together across the line end before
};

// Whether the frame's text in the line, from its first to its last character, is a frame
// line as it stands: the box takes it so only when nothing but spaces came between its
// pieces (a tab would count as a character) and none of it stands on the line before.
bool WrittenWhole(std::string_view line, const FoundFrame& frame) {
    if (frame.wrapped) {
        return false;
    }
    std::string normalised;
    for (const char c : line.substr(frame.begin, frame.end - frame.begin)) {
        if (c != ' ') {
            normalised += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return normalised == frame.text;
}

bool OnlySpacesAround(std::string_view line, const FoundFrame& frame) {
    const auto spaces = [](std::string_view text) {
        return text.find_first_not_of(' ') == std::string_view::npos;
    };
    return spaces(line.substr(0, frame.begin)) && spaces(line.substr(frame.end));
}

// The text of line outside its frames, each stretch trimmed and joined by one space.
std::string OtherText(std::string_view line, const std::vector<FoundFrame>& frames) {
    std::string other;
    std::uint64_t from = 0;
    const auto add = [&](std::uint64_t to) {
        const std::string_view stretch = Trimmed(line.substr(from, to - from));
        if (!stretch.empty()) {
            other += other.empty() ? "" : " ";
            other += stretch;
        }
    };
    for (const FoundFrame& frame : frames) {
        add(frame.begin);
        from = frame.end;
    }
    add(line.size());
    return other;
}

}  // namespace

ScannedLines ScanLogLines(std::string_view text, RunningTextScanner& scanner,
                          std::optional<ReceptionTime> arrived) {
    ScannedLines scanned;
    std::size_t linesOut = 0;
    const auto addLine = [&](std::string_view line, const std::optional<ReceptionTime>& time) {
        scanned.text += line;
        scanned.text += '\n';
        if (time) {
            scanned.receptionTimes.emplace_back(linesOut, *time);
        }
        ++linesOut;
    };
    std::vector<FoundFrame> frames;
    const RunningTextScanner::Visit collect = [&](const ScannedFrame& frame) {
        frames.push_back({frame.begin, frame.end, frame.receivedUtc ? frame.receivedUtc : arrived,
                          std::string(frame.text), frame.wrapped});
    };
    const std::uint64_t rejoinedBefore = scanner.Rejoined();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        scanned.heldText = scanned.heldText || !Trimmed(line).empty();
        frames.clear();
        scanner.Add(line, collect);
        scanner.EndLine(collect);
        scanned.frames += frames.size();
        const std::string other = frames.empty() ? std::string() : OtherText(line, frames);
        // A frame with only spaces around it is a frame line as it stands; other whitespace
        // would count as characters of the line there.
        if (frames.empty() || (frames.size() == 1 && WrittenWhole(line, frames.front()) &&
                               OnlySpacesAround(line, frames.front()))) {
            addLine(line, frames.empty() ? std::nullopt : frames.front().receivedUtc);
            continue;
        }
        if (!other.empty()) {
            addLine(other, std::nullopt);
        }
        for (const FoundFrame& frame : frames) {
            addLine(WrittenWhole(line, frame) ? line.substr(frame.begin, frame.end - frame.begin)
                                              : std::string_view(frame.text),
                    frame.receivedUtc);
        }
    }
    scanned.rejoined = scanner.Rejoined() - rejoinedBefore;
    if (!text.empty() && text.back() != '\n') {
        scanned.text.pop_back();  // the last line had no line end
    }
    return scanned;
}

}  // namespace selvano
