/*
 * Opens recordings through libsndfile and reads them as mono floats, checking what the header
 * promised against what the file holds. OpenRecordingAs first finds the data chunk. A zero-sized
 * chunk with audio after it is opened through PatchedFile's virtual I/O, which shows libsndfile an
 * all-ones size; any other file goes through sf_open. Handle owns the sndfile, the patched FILE
 * and any temporary descriptor together. Read averages channels, and at the end Ended turns a
 * shortfall into an error and an unsized header into a notice.
 */
#include "audio/recording_reader.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "audio/audio_signature.h"
#include "audio/data_chunk.h"

namespace selvano {

namespace {

// A file read through libsndfile's virtual I/O with a few of its bytes replaced: a data
// chunk whose size says 0 is read as one that runs to the end of the file.
struct PatchedFile {
    std::FILE* file = nullptr;
    sf_count_t size = 0;
    sf_count_t at = 0;
    // Offset in the file of the four size bytes that Read replaces with patch.
    sf_count_t patch_at = 0;
    std::array<unsigned char, 4> patch{0xFF, 0xFF, 0xFF, 0xFF};

    static PatchedFile& Of(void* user) { return *static_cast<PatchedFile*>(user); }

    static sf_count_t Length(void* user) { return Of(user).size; }

    // The position is kept here, not in the FILE. A seek before the start is clamped to 0; one
    // past the end is kept, and reads from there return nothing.
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        PatchedFile& f = Of(user);
        const sf_count_t base = whence == SEEK_CUR ? f.at : whence == SEEK_END ? f.size : 0;
        f.at = std::max<sf_count_t>(0, base + offset);
        return f.at;
    }

    // Each read seeks to the kept position first, since Seek never moves the FILE itself.
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        PatchedFile& f = Of(user);
        if (std::fseek(f.file, static_cast<long>(f.at), SEEK_SET) != 0) {
            return 0;
        }
        const auto got =
            static_cast<sf_count_t>(std::fread(out, 1, static_cast<std::size_t>(count), f.file));
        auto* bytes = static_cast<unsigned char*>(out);
        // Replaces any read bytes that fall inside the patch. With patch_at 40, a read of 8 bytes
        // at 36 changes its bytes 4 to 7. A read that stops short changes only what arrived.
        for (sf_count_t i = 0; i < static_cast<sf_count_t>(f.patch.size()); ++i) {
            const sf_count_t k = f.patch_at + i - f.at;
            if (k >= 0 && k < got) {
                bytes[k] = f.patch[static_cast<std::size_t>(i)];
            }
        }
        f.at += got;
        return got;
    }

    // Writes are refused; the file is open for reading only.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

    static sf_count_t Tell(void* user) { return Of(user).at; }
};

std::string Seconds(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(seconds < 10 ? 2 : 1) << seconds << " s";
    return text.str();
}

std::optional<RecordingTime> MetadataStartTime(SNDFILE* file) {
    SF_BROADCAST_INFO bext{};
    if (sf_command(file, SFC_GET_BROADCAST_INFO, &bext, sizeof bext) == SF_TRUE) {
        // The broadcast extension's date and time fields have fixed widths and need not end in a
        // zero byte, hence strnlen.
        const std::string date(bext.origination_date, strnlen(bext.origination_date, 10));
        const std::string time(bext.origination_time, strnlen(bext.origination_time, 8));
        if (auto start = ParseRecordingTime(date, time)) {
            return start;
        }
    }
    // Reached only when the broadcast extension is missing or its fields give no time.
    if (const char* date = sf_get_string(file, SF_STR_DATE)) {
        return ParseRecordingTime(date);
    }
    return std::nullopt;
}

std::optional<DataChunk> DataChunkOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives nothing, as does one FindDataChunk does not recognise.
    return file ? FindDataChunk(file) : std::nullopt;
}

}  // namespace

struct RecordingReader::Handle {
    SNDFILE* file = nullptr;
    PatchedFile patched;
    int temporary = -1;  // a removed file holding a copy of a pipe's recording
    // The sndfile is closed before the FILE its virtual I/O reads through.
    ~Handle() {
        if (file != nullptr) {
            sf_close(file);
        }
        if (patched.file != nullptr) {
            std::fclose(patched.file);
        }
        if (temporary >= 0) {
            close(temporary);
        }
    }
};

bool IsRecording(const std::string& path) {
    SF_INFO info{};
    // libsndfile decides first; only a file it refuses is judged by its signature.
    if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) {
        sf_close(file);
        return true;
    }
    // A recording whose header libsndfile refuses is still named as a recording, damaged.
    return IsAudioFile(path);
}

RecordingOpening OpenRecording(const std::string& path) {
    return OpenRecordingAs(path, path);
}

RecordingOpening OpenRecordingAs(const std::string& name, const std::string& path) {
    auto handle = std::make_unique<RecordingReader::Handle>();
    SF_INFO info{};
    // The header is read on a separate stream before libsndfile opens the file.
    const std::optional<DataChunk> chunk = DataChunkOf(path);
    std::error_code size_error;
    const std::uintmax_t file_size = std::filesystem::file_size(path, size_error);
    // A header that says 0 bytes of audio where audio follows: a recorder stopped before it
    // wrote the sizes into the header. Read as running to the end of the file.
    const bool unsized = chunk && chunk->size_field && chunk->declared == 0 && !size_error &&
                         file_size > chunk->offset;
    // With a data chunk at offset 44, a size of 0 and a file of 1,000,044 bytes, the file is
    // opened patched. libsndfile then sees the audio running to the end.
    if (unsized) {
        handle->patched.file = std::fopen(path.c_str(), "rb");
        // If fopen fails, file stays null and the error path below reports it.
        if (handle->patched.file != nullptr) {
            handle->patched.size = static_cast<sf_count_t>(file_size);
            handle->patched.patch_at = static_cast<sf_count_t>(*chunk->size_field);
            SF_VIRTUAL_IO io{&PatchedFile::Length, &PatchedFile::Seek, &PatchedFile::Read,
                             &PatchedFile::Write, &PatchedFile::Tell};
            handle->file = sf_open_virtual(&io, SFM_READ, &info, &handle->patched);
        }
    } else {
        handle->file = sf_open(path.c_str(), SFM_READ, &info);
    }
    if (handle->file == nullptr) {
        // With no file to ask, sf_strerror reports why the last open failed.
        const std::string reason = sf_strerror(nullptr);
        // The signature decides between "not audio" and "audio that cannot be read".
        if (!IsAudioFile(path)) {
            return Unexpected<std::string>(name + ": not an audio recording (" + reason + ")");
        }
        return Unexpected<std::string>(name + ": cannot read this recording (" + reason + ")");
    }
    if (info.samplerate <= 0) {
        return Unexpected<std::string>(
            name + ": cannot read this recording (its header gives no sample rate)");
    }
    if (info.channels <= 0) {
        return Unexpected<std::string>(name + ": the recording has no samples to read");
    }
    std::unique_ptr<RecordingReader> reader(new RecordingReader(name, std::move(handle)));
    reader->sample_rate_ = info.samplerate;
    reader->channels_ = info.channels;
    reader->length_ = info.frames;
    reader->unsized_ = unsized;
    // A shortfall is recorded only when the header gave a definite size larger than the file. With
    // offset 44, declared 1,000,000 and a file of 500,044 bytes, promised is 1,000,000 and held is
    // 500,000, reported when reading ends.
    if (chunk && !chunk->to_end && !unsized && !size_error &&
        chunk->offset + chunk->declared > file_size) {
        reader->promised_bytes_ = chunk->declared;
        reader->held_bytes_ = file_size > chunk->offset ? file_size - chunk->offset : 0;
    }
    reader->start_time_ = MetadataStartTime(reader->handle_->file);
    return reader;
}

RecordingOpening OpenPipedRecording(const std::string& name, std::string_view head,
                                    std::FILE* stream) {
    // libsndfile seeks through most formats: the pipe is copied whole to a file first. The
    // file is removed at once and read through its descriptor, so that nothing is left
    // behind however the program ends.
    const char* folder = std::getenv("TMPDIR");
    // mkstemp replaces the six X's in place, so path serves as a writable buffer;
    // std::string::data() is writable since C++17.
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                       "/selvano-recording-XXXXXX";
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) {
        return Unexpected<std::string>(
            name + ": cannot make a temporary copy of the recording in " +
            std::filesystem::path(path).parent_path().string() + " (" + std::strerror(errno) + ")");
    }
    // Removing the name leaves the open descriptor able to read and write the file until it is
    // closed.
    std::remove(path.c_str());
    int copy_error = 0;
    // write may take fewer bytes than asked, so the loop writes the rest. The first error stops
    // this call and every later one.
    const auto put = [&](const char* bytes, std::size_t count) {
        while (copy_error == 0 && count > 0) {
            const ssize_t put = write(descriptor, bytes, count);
            if (put < 0) {
                copy_error = errno;
            } else {
                bytes += put;
                count -= static_cast<std::size_t>(put);
            }
        }
    };
    // head is written before the rest of the stream, so the copy begins with it.
    put(head.data(), head.size());
    std::array<char, 65536> block{};
    for (std::size_t got = 0;
         copy_error == 0 && (got = std::fread(block.data(), 1, block.size(), stream)) > 0;) {
        put(block.data(), got);
    }
    // ferror tells a read error apart from an ordinary end of stream.
    const int read_error = std::ferror(stream) != 0 ? errno : 0;
    if (copy_error != 0 || read_error != 0) {
        close(descriptor);
        return Unexpected<std::string>(
            name +
            (read_error != 0 ? ": cannot read the recording ("
                             : ": cannot make a temporary copy of the recording (") +
            std::strerror(read_error != 0 ? read_error : copy_error) + ")");
    }
    // The removed file is reopened through its descriptor's entry under /proc/self/fd, giving
    // libsndfile a path it can open and seek.
    RecordingOpening opening = OpenRecordingAs(name, "/proc/self/fd/" + std::to_string(descriptor));
    // On success the reader's Handle owns the descriptor and closes it; on failure it is closed
    // here.
    if (opening) {
        (*opening)->handle_->temporary = descriptor;
    } else {
        close(descriptor);
    }
    return opening;
}

RecordingReader::RecordingReader(std::string path, std::unique_ptr<Handle> handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

RecordingReader::~RecordingReader() = default;

// Only the first failure is kept; later calls leave error_ unchanged.
void RecordingReader::Fail(const std::string& reason) {
    if (error_.empty()) {
        error_ = path_ + ": the recording is truncated or damaged (" + reason + ")";
    }
}

// Called once, when a read gets no more frames and no error.
void RecordingReader::Ended() {
    const double heard = static_cast<double>(delivered_) / sample_rate_;
    if (promised_bytes_ > 0) {
        // What the header promised, in the time the bytes read so far took per byte.
        const double promised = held_bytes_ > 0 ? heard * static_cast<double>(promised_bytes_) /
                                                      static_cast<double>(held_bytes_)
                                                : 0;
        Fail("its header announces " +
             (promised > 0 ? Seconds(promised) + " of audio"
                           : std::to_string(promised_bytes_) + " bytes of audio") +
             ", the file holds " + Seconds(heard) +
             (promised > heard ? ": the last " + Seconds(promised - heard) + " were not heard"
                               : ""));
    } else if (delivered_ < length_) {
        Fail("it ends after " + Seconds(heard) + " of the " +
             Seconds(static_cast<double>(length_) / sample_rate_) + " its header announces");
    }
    // Every byte to the end was read, so an unsized file yields a notice rather than an error.
    if (unsized_) {
        notice_ = path_ + ": the header says the recording holds no audio, yet " + Seconds(heard) +
                  " follow it; all of it was heard (a recorder stopped before it finished the "
                  "file leaves such a header)";
    }
}

// Returns 0 after an error, after the end, or for an empty span. The first 0 from libsndfile sets
// ended_ and records either the error or the end summary.
std::size_t RecordingReader::Read(std::span<float> out) {
    if (!error_.empty() || out.empty() || ended_) {
        return 0;
    }
    const auto channels = static_cast<std::size_t>(channels_);
    // One output sample per frame, and each frame holds channels interleaved samples.
    interleaved_.resize(out.size() * channels);
    const sf_count_t got =
        sf_readf_float(handle_->file, interleaved_.data(), static_cast<sf_count_t>(out.size()));
    if (got <= 0) {
        ended_ = true;
        if (sf_error(handle_->file) != SF_ERR_NO_ERROR) {
            Fail(sf_strerror(handle_->file));
        } else {
            Ended();
        }
        return 0;
    }
    const auto count = static_cast<std::size_t>(got);
    // Channels are averaged into one: a stereo frame of 0.5 and -0.5 gives 0.
    for (std::size_t i = 0; i < count; ++i) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += interleaved_[i * channels + c];
        }
        out[i] = sum / static_cast<float>(channels);
    }
    // delivered_ counts frames; Ended compares it with length_ and turns it into seconds.
    delivered_ += got;
    return count;
}

}  // namespace selvano
