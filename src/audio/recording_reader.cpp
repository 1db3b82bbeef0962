#include "audio/recording_reader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "audio/audio_signature.h"

namespace selvano {

struct RecordingReader::Handle {
    SNDFILE* file = nullptr;
    ~Handle() {
        if (file != nullptr) {
            sf_close(file);
        }
    }
};

namespace {

std::string LogInfo(SNDFILE* file) {
    std::string log(4096, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    log.resize(std::strlen(log.c_str()));
    return log;
}

// libsndfile notes a chunk that claims more bytes than the file holds as "(should be N)".
bool HeaderOverstatesData(SNDFILE* file) {
    return LogInfo(file).find("should be") != std::string::npos;
}

std::optional<RecordingTime> MetadataStartTime(SNDFILE* file) {
    SF_BROADCAST_INFO bext{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof bext) == SF_TRUE) {
        const std::string date(bext.origination_date, strnlen(bext.origination_date, 10));
        const std::string time(bext.origination_time, strnlen(bext.origination_time, 8));
        if (auto start = ParseRecordingTime(date, time)) {
            return start;
        }
    }
    if (const char* date = sf_get_string(file, SF_STR_DATE)) {
        return ParseRecordingTime(date);
    }
    return std::nullopt;
}

}  // namespace

RecordingOpening OpenRecording(const std::string& path) {
    auto handle = std::make_unique<RecordingReader::Handle>();
    SF_INFO info{};
    handle->file = sf_open(path.c_str(), SFM_READ, &info);
    if (handle->file == nullptr) {
        const std::string reason = sf_strerror(nullptr);
        if (!IsAudioFile(path)) {
            return {nullptr, path + ": not an audio recording (" + reason + ")"};
        }
        return {nullptr, path + ": cannot read this recording (" + reason + ")"};
    }
    if (info.samplerate <= 0 || info.channels <= 0) {
        return {nullptr, path + ": the recording has no samples to read"};
    }
    std::unique_ptr<RecordingReader> reader(new RecordingReader(path, std::move(handle)));
    reader->sample_rate_ = info.samplerate;
    reader->channels_ = info.channels;
    reader->length_ = info.frames;
    reader->header_overstates_ = HeaderOverstatesData(reader->handle_->file);
    reader->start_time_ = MetadataStartTime(reader->handle_->file);
    return {std::move(reader), {}};
}

RecordingReader::RecordingReader(std::string path, std::unique_ptr<Handle> handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

RecordingReader::~RecordingReader() = default;

void RecordingReader::Fail(const std::string& reason) {
    if (error_.empty()) {
        error_ = path_ + ": the recording is truncated or damaged (" + reason + ")";
    }
}

std::size_t RecordingReader::Read(std::span<float> out) {
    if (!error_.empty() || out.empty()) {
        return 0;
    }
    const auto channels = static_cast<std::size_t>(channels_);
    interleaved_.resize(out.size() * channels);
    const sf_count_t got =
        sf_readf_float(handle_->file, interleaved_.data(), static_cast<sf_count_t>(out.size()));
    if (got <= 0) {
        if (sf_error(handle_->file) != SF_ERR_NO_ERROR) {
            Fail(sf_strerror(handle_->file));
        } else if (delivered_ < length_) {
            Fail("it ends after " + std::to_string(delivered_) + " of " + std::to_string(length_) +
                 " samples");
        } else if (header_overstates_) {
            Fail("its header announces more audio than the file holds");
        }
        return 0;
    }
    const auto count = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < count; ++i) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += interleaved_[i * channels + c];
        }
        out[i] = sum / static_cast<float>(channels);
    }
    delivered_ += got;
    return count;
}

}  // namespace selvano
