#include "scan/running_text_scanner.h"

#include <algorithm>

namespace selvano {

namespace {

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'A' && c <= 'F');
}

bool IsLetterOrDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'A' && c <= 'Z');
}

// What a receiving program writes for a character it could not read.
bool IsUnknownMark(char c) {
    return c == '*' || c == '?';
}

// Characters glued to a frame that cannot be part of it: punctuation, brackets, the bytes
// of other scripts.
bool IsNoise(char c) {
    return !IsLetterOrDigit(c) && !IsUnknownMark(c);
}

// Characters of a frame line before its first field: the header.
constexpr std::size_t kHeaderLength = 3;
// Positions of the fields read as one decimal digit (data type and mode), after the header.
constexpr std::size_t kDecimalFieldsEnd = kHeaderLength + 2;
// Copy errors a group may hold and still be taken for a frame.
constexpr int kMostCopyErrors = 4;
// Pieces a broken-up frame may be put together from: a frame line written with spaces
// between its groups has four.
constexpr int kMostPieces = 6;
// The beacon's header, until the text shows another.
constexpr std::array<char, kHeaderLength> kBeaconHeader{'S', 'E', 'L'};

// Whether an upper-cased group of kFrameLineLength characters looks like a frame line.
bool LooksLikeFrame(std::string_view group) {
    const auto header = group.substr(0, kHeaderLength);
    const auto fields = group.substr(kHeaderLength);
    if (!std::all_of(header.begin(), header.end(), IsLetterOrDigit) ||
        !std::all_of(fields.begin(), fields.end(),
                     [](char c) { return IsLetterOrDigit(c) || IsUnknownMark(c); }) ||
        std::none_of(group.begin(), group.end(), IsDecimalDigit)) {
        return false;
    }
    return std::count_if(fields.begin(), fields.end(), [](char c) { return !IsHexDigit(c); }) <=
           kMostCopyErrors;
}

// Whether every field of a frame line holds what it is read as (a decimal digit, else a
// hexadecimal one), or a mark for a character that could not be read.
bool FitsFieldAlphabets(std::string_view frame, bool marksAllowed) {
    for (std::size_t i = kHeaderLength; i < frame.size(); ++i) {
        const char c = frame[i];
        const bool fits = i < kDecimalFieldsEnd ? IsDecimalDigit(c) : IsHexDigit(c);
        if (!fits && !(marksAllowed && IsUnknownMark(c))) {
            return false;
        }
    }
    return std::all_of(frame.begin(), frame.begin() + kHeaderLength, IsLetterOrDigit);
}

}  // namespace

void RunningTextScanner::Add(std::string_view piece, const Visit& visit) {
    if (!stampTaken_) {
        const std::size_t take = std::min(piece.size(), head_.size() - headSize_);
        std::copy_n(piece.begin(), take, head_.begin() + static_cast<std::ptrdiff_t>(headSize_));
        headSize_ += take;
        piece.remove_prefix(take);
        if (headSize_ < head_.size()) {
            return;  // the line end or more text tells
        }
        TakeStamp(visit);
    }
    Scan(piece, visit);
}

void RunningTextScanner::EndLine(const Visit& visit) {
    if (!stampTaken_) {
        TakeStamp(visit);
    }
    EndGroup(visit);
    if (rest_.IsFrameLine()) {
        if (framesOnLine_ == 0) {
            // A frame line with its spaces: no group of it is a frame of its own.
            pieces_ = {};
            visit({rest_.Text(), restBegin_, restEnd_, stampTime_, false});
        } else if (framesOnLine_ == 1 && joinedOnLine_ == 1) {
            --rejoined_;  // the same: a frame line as written, nothing broken
        }
    }
    // A frame broken by this line's end goes on at the start of the next line, or nowhere.
    if (pieces_.fromLineBefore || !pieces_.onThisLine) {
        pieces_ = {};
    } else {
        pieces_.fromLineBefore = true;
        pieces_.onThisLine = false;
    }
    RunningTextScanner next;
    next.header_ = header_;
    next.pieces_ = pieces_;
    next.rejoined_ = rejoined_;
    *this = next;
}

void RunningTextScanner::StartOver() {
    const std::uint64_t rejoined = rejoined_;
    *this = {};
    rejoined_ = rejoined;
}

void RunningTextScanner::TakeStamp(const Visit& visit) {
    stampTaken_ = true;
    std::string_view head(head_.data(), headSize_);
    if (const auto stamp = ReadLogTimeStamp(head)) {
        stampTime_ = stamp->utc;
        position_ = stamp->length;
        head.remove_prefix(stamp->length);
        if (pieces_.fromLineBefore) {
            pieces_ = {};  // a stamped line is a reception of its own, no frame's end
        }
    }
    Scan(head, visit);
}

void RunningTextScanner::Scan(std::string_view bytes, const Visit& visit) {
    rest_.Add(bytes);
    for (const char c : bytes) {
        if (c != ' ') {
            if (!restHasText_) {
                restBegin_ = position_;
                restHasText_ = true;
            }
            restEnd_ = position_ + 1;
        }
        if (IsWhitespace(c)) {
            EndGroup(visit);
        } else {
            if (groupLength_ == 0) {
                groupBegin_ = position_;
            }
            if (groupLength_ < group_.size()) {
                group_[groupLength_] =
                    (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            }
            ++groupLength_;
        }
        ++position_;
    }
}

void RunningTextScanner::EndGroup(const Visit& visit) {
    const std::uint64_t length = groupLength_;
    groupLength_ = 0;
    if (length == 0) {
        return;
    }
    if (length > group_.size()) {
        pieces_ = {};
        return;
    }
    const std::string_view group(group_.data(), length);
    if (length == kFrameLineLength && LooksLikeFrame(group)) {
        if (FitsFieldAlphabets(group, false)) {
            std::copy_n(group.begin(), kHeaderLength, header_.begin());
        }
        pieces_ = {};
        Found(group, groupBegin_, groupBegin_ + length, stampTime_, false, visit);
        return;
    }
    std::size_t lead = 0;
    while (lead < length && IsNoise(group[lead])) {
        ++lead;
    }
    std::size_t trail = 0;
    while (trail < length - lead && IsNoise(group[length - 1 - trail])) {
        ++trail;
    }
    const std::string_view core = group.substr(lead, length - lead - trail);
    if (core.size() >= kFrameLineLength) {
        pieces_ = {};
        CutFree(core, groupBegin_ + lead, visit);
        return;
    }
    if (core.empty() || (lead > 0 && !HasHeader(core))) {
        pieces_ = {};
        return;
    }
    AddPiece(core, groupBegin_ + lead, trail > 0, visit);
}

bool RunningTextScanner::CutFree(std::string_view core, std::uint64_t coreBegin,
                                 const Visit& visit) {
    for (std::size_t at = 0; at + kFrameLineLength <= core.size(); ++at) {
        const std::string_view frame = core.substr(at, kFrameLineLength);
        // The header marks where a frame begins; where it ends, a digit glued on cannot be
        // told from one doubled inside, so only letters that are no digit are cut off.
        const std::string_view after = core.substr(at + kFrameLineLength);
        const bool gluedAfter = std::all_of(after.begin(), after.end(), [](char c) {
            return IsUnknownMark(c) || (IsLetterOrDigit(c) && !IsHexDigit(c));
        });
        if (gluedAfter && HasHeader(frame) && FitsFieldAlphabets(frame, true)) {
            ++rejoined_;
            Found(frame, coreBegin + at, coreBegin + at + kFrameLineLength, stampTime_, false,
                  visit);
            return true;
        }
    }
    return false;
}

void RunningTextScanner::AddPiece(std::string_view piece, std::uint64_t begin, bool endsGroup,
                                  const Visit& visit) {
    // A piece with the header begins a frame (a frame's later pieces hold no header: its
    // fields are digits), so the half of another frame read before is dropped.
    if (HasHeader(piece) || StartsHeader(piece)) {
        pieces_ = {};
    } else if (pieces_.size == 0 || pieces_.size + piece.size() > kFrameLineLength ||
               pieces_.count == kMostPieces) {
        pieces_ = {};
        return;
    }
    if (pieces_.size == 0) {
        pieces_.receivedUtc = stampTime_;
    }
    if (!pieces_.onThisLine) {
        pieces_.begin = begin;
        pieces_.onThisLine = true;
    }
    std::copy(piece.begin(), piece.end(),
              pieces_.text.begin() + static_cast<std::ptrdiff_t>(pieces_.size));
    pieces_.size += piece.size();
    ++pieces_.count;
    const std::string_view read(pieces_.text.data(), pieces_.size);
    if (pieces_.size < kHeaderLength ? !StartsHeader(read) : !HasHeader(read)) {
        pieces_ = {};  // a line's end may break the header itself, but no frame lacks it
        return;
    }
    if (pieces_.size == kFrameLineLength) {
        const Pieces joined = pieces_;
        pieces_ = {};
        const std::string_view frame(joined.text.data(), joined.text.size());
        if (joined.count > 1 && FitsFieldAlphabets(frame, true)) {
            ++rejoined_;
            if (!joined.fromLineBefore) {
                ++joinedOnLine_;
            }
            Found(frame, joined.begin, begin + piece.size(), joined.receivedUtc,
                  joined.fromLineBefore, visit);
        }
    } else if (endsGroup) {
        pieces_ = {};  // punctuation ends the frame before it is whole
    }
}

bool RunningTextScanner::HasHeader(std::string_view frame) const {
    const std::string_view header = frame.substr(0, kHeaderLength);
    return header == std::string_view(header_.data(), header_.size()) ||
           header == std::string_view(kBeaconHeader.data(), kBeaconHeader.size());
}

bool RunningTextScanner::StartsHeader(std::string_view piece) const {
    return piece.size() < kHeaderLength &&
           (std::string_view(header_.data(), header_.size()).starts_with(piece) ||
            std::string_view(kBeaconHeader.data(), kBeaconHeader.size()).starts_with(piece));
}

void RunningTextScanner::Found(std::string_view frame, std::uint64_t begin, std::uint64_t end,
                               std::optional<ReceptionTime> receivedUtc, bool wrapped,
                               const Visit& visit) {
    std::copy(frame.begin(), frame.end(), found_.begin());
    ++framesOnLine_;
    visit({std::string_view(found_.data(), found_.size()), begin, end, receivedUtc, wrapped});
}

}  // namespace selvano
