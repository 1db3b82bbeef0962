#include "cli/recording_decode.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

#include "audio/audio_signature.h"
#include "audio/recording_reader.h"
#include "listen/recording_hearing.h"

namespace selvano::cli {

namespace {

bool IsPipe(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// Text as logs hold it: no control character but tab, line ends and form feed, no byte a
// UTF-8 text never holds.
bool LooksLikeText(std::string_view head) {
    return std::all_of(head.begin(), head.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte != 0x7F && byte != 0xC0 && byte != 0xC1 && byte < 0xF5) ||
               byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
    });
}

// Recordings whose first bytes read as text: a NIST SPHERE header, a Creative Voice file.
bool StartsWithTextualHeader(std::string_view head) {
    return head.starts_with("NIST_1A\n") || head.starts_with("Creative Voi");
}

// A stream that gives the bytes already read from a pipe, then the rest of the pipe.
struct ReplayedPipe {
    std::string head;
    std::size_t at = 0;
    std::FILE* pipe;

    static ssize_t Read(void* cookie, char* out, std::size_t size) {
        auto& self = *static_cast<ReplayedPipe*>(cookie);
        if (self.at < self.head.size()) {
            const std::size_t count = std::min(size, self.head.size() - self.at);
            std::memcpy(out, self.head.data() + self.at, count);
            self.at += count;
            return static_cast<ssize_t>(count);
        }
        const std::size_t got = std::fread(out, 1, size, self.pipe);
        return got == 0 && std::ferror(self.pipe) != 0 ? -1 : static_cast<ssize_t>(got);
    }

    static int Close(void* cookie) {
        auto* self = static_cast<ReplayedPipe*>(cookie);
        const int closed = std::fclose(self->pipe);
        delete self;
        return closed;
    }
};

}  // namespace

NamedInput::NamedInput(std::string name) : name_(std::move(name)) {
    if (name_ == "-") {
        return;  // standard input is read as text
    }
    if (!IsPipe(name_)) {
        recording_ = selvano::IsRecording(name_);
        return;
    }
    pipe_ = std::fopen(name_.c_str(), "rb");
    if (pipe_ == nullptr) {
        return;  // reading it as text tells why
    }
    head_.resize(kAudioSignatureBytes);
    head_.resize(std::fread(head_.data(), 1, head_.size(), pipe_));
    recording_ = LooksLikeAudio(head_) || !LooksLikeText(head_) || StartsWithTextualHeader(head_);
}

NamedInput::~NamedInput() {
    if (pipe_ != nullptr) {
        std::fclose(pipe_);
    }
}

std::FILE* NamedInput::TakeTextStream() {
    if (pipe_ == nullptr) {
        return nullptr;
    }
    auto* replayed = new ReplayedPipe{std::move(head_), 0, pipe_};
    std::FILE* stream = fopencookie(replayed, "rb",
                                    {.read = &ReplayedPipe::Read,
                                     .write = nullptr,
                                     .seek = nullptr,
                                     .close = &ReplayedPipe::Close});
    if (stream == nullptr) {
        replayed->pipe = nullptr;
        delete replayed;
        return nullptr;
    }
    pipe_ = nullptr;
    return stream;
}

RecordingOpening NamedInput::OpenRecording() {
    return pipe_ != nullptr ? OpenPipedRecording(name_, head_, pipe_)
                            : selvano::OpenRecording(name_);
}

namespace {

// Hears the recording and visits each line with its number and the recording's start time
// from its metadata.
RecordingOutcome HearLines(NamedInput& input,
                           const std::function<void(const ReceivedLine&, std::uint64_t,
                                                    std::optional<RecordingTime>)>& visit) {
    RecordingOpening opening = input.OpenRecording();
    if (!opening.reader) {
        return {opening.error, {}};
    }
    const std::optional<RecordingTime> metadataStart = opening.reader->StartTime();
    std::uint64_t lineNumber = 0;
    const HearingResult result =
        HearRecording(*opening.reader, [&](std::vector<ReceivedLine>&& lines) {
            for (const ReceivedLine& line : lines) {
                visit(line, ++lineNumber, metadataStart);
            }
        });
    return {result.error, result.notice};
}

}  // namespace

RecordingOutcome DecodeRecording(NamedInput& input, LogDecoder& decoder,
                                 std::optional<ReceptionTime> start) {
    return HearLines(input, [&](const ReceivedLine& line, std::uint64_t lineNumber,
                                std::optional<RecordingTime> metadataStart) {
        LineOrigin origin;
        origin.recordingSeconds = line.start_seconds;
        origin.confidence = line.confidence;
        if (!start && metadataStart) {
            start = ReceptionTime(*metadataStart);
        }
        if (start) {
            origin.receivedUtc = ReceivedAt(*start, line);
        }
        decoder.DecodeLine(line.text, input.Name(), lineNumber, origin);
    });
}

RecordingOutcome WriteHeardText(NamedInput& input, OutputBuffer& out) {
    return HearLines(input,
                     [&](const ReceivedLine& line, std::uint64_t, std::optional<RecordingTime>) {
                         out.Text() += line.text;
                         out.Text() += '\n';
                         out.MaybeFlush();
                     });
}

}  // namespace selvano::cli
