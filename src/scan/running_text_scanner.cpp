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

// Characters of a frame line before its first field: the header.
constexpr int kHeaderLength = 3;
// Copy errors a group may hold and still be taken for a frame.
constexpr int kMostCopyErrors = 4;

// Whether an upper-cased group of kFrameLineLength characters looks like a frame line.
bool LooksLikeFrame(std::string_view group) {
    const bool lettersAndDigits = std::all_of(group.begin(), group.end(), [](char c) {
        return IsDecimalDigit(c) || (c >= 'A' && c <= 'Z');
    });
    if (!lettersAndDigits || std::none_of(group.begin(), group.end(), IsDecimalDigit)) {
        return false;
    }
    const auto fields = group.substr(kHeaderLength);
    return std::count_if(fields.begin(), fields.end(), [](char c) { return !IsHexDigit(c); }) <=
           kMostCopyErrors;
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
    // A frame line with its spaces: no group of it is a frame of its own.
    if (framesOnLine_ == 0 && rest_.IsFrameLine()) {
        visit({rest_.Text(), restBegin_, restEnd_, stampTime_});
    }
    const std::optional<ReceptionTime> stampTime = stampTime_;
    *this = {};
    stampTime_ = stampTime;
}

void RunningTextScanner::TakeStamp(const Visit& visit) {
    stampTaken_ = true;
    std::string_view head(head_.data(), headSize_);
    if (const auto stamp = ReadLogTimeStamp(head)) {
        stampTime_ = stamp->utc;
        position_ = stamp->length;
        head.remove_prefix(stamp->length);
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
    const std::string_view group(group_.data(), group_.size());
    if (groupLength_ == group_.size() && LooksLikeFrame(group)) {
        ++framesOnLine_;
        visit({group, groupBegin_, groupBegin_ + groupLength_, stampTime_});
    }
    groupLength_ = 0;
}

}  // namespace selvano
