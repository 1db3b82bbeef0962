/*
 * Tests RecordingReader through OpenRecording, on audio written with libsndfile or built byte by
 * byte. It covers mixing channels to mono, whole reads of compressed formats, which files count as
 * recordings, and the messages for text, damaged headers, cut-off data and headers that announce
 * no audio. Each test writes its files into a ScratchFolder, opens them, drains the reader with
 * ReadAll and then checks Error() or Notice(). A broadcast-wave header supplies StartTime when it
 * is present.
 */
#include "audio/recording_reader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/scratch_folder.h"
#include "common/sound_file.h"
#include "common/wav_file.h"

namespace selvano {
namespace {

using testing_support::ScratchFolder;

// Writes frames of interleaved samples in the given format; returns the path.
std::string WriteAudio(const ScratchFolder& folder, const std::string& name, int format, int rate,
                       int channels, const std::vector<float>& interleaved,
                       const SF_BROADCAST_INFO* bext = nullptr) {
    const std::string path = (folder.Path() / name).string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (bext != nullptr) {
        // sf_command takes a non-const pointer, so the const is cast away; the header is set
        // before any samples are written.
        sf_command(file, SFC_SET_BROADCAST_INFO, const_cast<SF_BROADCAST_INFO*>(bext),
                   sizeof *bext);
    }
    // sf_writef_float counts frames (one sample per channel), so the interleaved count is divided
    // by channels: 600 stereo samples make 300 frames.
    sf_writef_float(file, interleaved.data(),
                    static_cast<sf_count_t>(interleaved.size()) / channels);
    sf_close(file);
    return path;
}

std::vector<float> Sine(std::size_t frames, int channels) {
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Amplitude 0.5 and a step of 0.01 radians per interleaved index; Sine(16000, 1) is 2 s at
        // 8000 Hz.
        samples[i] = 0.5F * static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    }
    return samples;
}

// Reads the whole recording; error gets Error() at the end.
std::vector<float> ReadAll(RecordingReader& reader) {
    std::vector<float> all;
    std::vector<float> block(1000);
    // Read returns how many samples it filled, and 0 ends the loop; only that many values of the
    // block are appended.
    while (std::size_t got = reader.Read(block)) {
        all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return all;
}

void Truncate(const std::string& path) {
    // Halving the file's size cuts off roughly the second half of the audio data, leaving the
    // header intact.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
}

TEST(RecordingReader, MixesChannelsToMonoAtTheFileRate) {
    ScratchFolder folder;
    std::vector<float> stereo;
    for (int i = 0; i < 300; ++i) {
        stereo.push_back(0.5F);
        stereo.push_back(-0.25F);
    }
    const std::string path =
        WriteAudio(folder, "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 11025, 2, stereo);
    RecordingOpening opened = OpenRecording(path);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ((*opened)->SampleRate(), 11025);
    EXPECT_EQ((*opened)->Channels(), 2);
    const std::vector<float> mono = ReadAll(**opened);
    ASSERT_EQ(mono.size(), 300U);
    // Each frame holds 0.5 and -0.25, whose mean is (0.5 - 0.25) / 2 = 0.125, and 300 frames give
    // 300 mono samples.
    EXPECT_FLOAT_EQ(mono.front(), 0.125F);
    EXPECT_FLOAT_EQ(mono.back(), 0.125F);
    EXPECT_EQ((*opened)->Error(), "");
}

TEST(RecordingReader, ReadsFlacAndOggWhole) {
    ScratchFolder folder;
    const int formats[] = {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS};
    for (int format : formats) {
        const std::string path = WriteAudio(folder, format == formats[0] ? "a.flac" : "a.ogg",
                                            format, 8000, 1, Sine(16000, 1));
        RecordingOpening opened = OpenRecording(path);
        ASSERT_TRUE(opened) << opened.error();
        // Only the sample count is compared, since Vorbis is lossy and does not give the written
        // values back.
        EXPECT_EQ(ReadAll(**opened).size(), 16000U) << path;
        EXPECT_EQ((*opened)->Error(), "") << path;
    }
}

TEST(RecordingReader, EveryFormatLibsndfileReadsIsARecordingAndTextIsNot) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        int format;
    };
    const Case cases[] = {
        {"pass.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"pass.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        {"pass.nist", SF_FORMAT_NIST | SF_FORMAT_PCM_16},
        {"pass.voc", SF_FORMAT_VOC | SF_FORMAT_PCM_16},
        {"pass.8svx", SF_FORMAT_SVX | SF_FORMAT_PCM_S8},
        {"pass.au", SF_FORMAT_AU | SF_FORMAT_FLOAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder.Path() / c.name).string();
        ASSERT_TRUE(testing_support::WriteSoundFile(path, c.format, 8000, Sine(8000, 1)));
        EXPECT_TRUE(IsRecording(path));
        RecordingOpening opened = OpenRecording(path);
        ASSERT_TRUE(opened) << opened.error();
        // MP3 encoding can add or drop samples at the ends, so the count only has to fall within
        // 1200 of 8000.
        EXPECT_NEAR(static_cast<double>(ReadAll(**opened).size()), 8000, 1200);
        EXPECT_EQ((*opened)->Error(), "");
    }
    for (const std::string text : {"SEL01C9868C0001E25E00031F\n", "RIFF of text\n", ""}) {
        // An empty file and text that begins with RIFF are not taken for recordings either.
        EXPECT_FALSE(IsRecording(folder.Write("log.txt", text))) << text;
    }
    // Started like a recording, but unreadable: a damaged one, not text.
    EXPECT_TRUE(IsRecording(folder.Write("cut.wav", std::string("RIFF\x24\x00\x00\x00WAVE", 12))));
}

TEST(RecordingReader, TextIsNotARecording) {
    ScratchFolder folder;
    const std::string path = folder.Write("pass.wav", "SEL01C9868C0001E25E00031F\n");
    const RecordingOpening opened = OpenRecording(path);
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error().find(path), std::string::npos);
    EXPECT_NE(opened.error().find("not an audio recording"), std::string::npos) << opened.error();
}

TEST(RecordingReader, DamagedHeaderIsNamed) {
    ScratchFolder folder;
    const std::string path =
        folder.Write("broken.wav", std::string("RIFF\x24\x00\x00\x00WAVEjunkjunkjunk", 24));
    const RecordingOpening opened = OpenRecording(path);
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error().find(path + ": cannot read this recording"), std::string::npos)
        << opened.error();
}

TEST(RecordingReader, TruncatedRecordingEndsWithAnErrorNotAsComplete) {
    ScratchFolder folder;
    const std::string wav =
        WriteAudio(folder, "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, Sine(8000, 1));
    const std::string flac =
        WriteAudio(folder, "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1, Sine(16000, 1));
    for (const std::string& path : {wav, flac}) {
        Truncate(path);
        RecordingOpening opened = OpenRecording(path);
        ASSERT_TRUE(opened) << opened.error();
        // The samples that are there are read first; the truncation is told only once the reader
        // reaches the end.
        ReadAll(**opened);
        EXPECT_NE((*opened)->Error().find(path + ": the recording is truncated"), std::string::npos)
            << (*opened)->Error();
    }
}

TEST(RecordingReader, ATruncatedWavOfManyChunksSaysWhatWasNotHeard) {
    // So many chunks that libsndfile's log of them fills up before it reaches the data, and
    // a RIFF size that fits the bytes left.
    ScratchFolder folder;
    const std::string wav = testing_support::WithChunksBeforeData(
        testing_support::WavBytes(std::vector<float>(16000, 0.25F), 8000), 300);
    const std::string path = folder.Write(
        "cut.wav", testing_support::WithRiffSizeOfItsBytes(wav.substr(0, wav.size() - 16000)));
    RecordingOpening opened = OpenRecording(path);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(ReadAll(**opened).size(), 8000U);
    EXPECT_EQ((*opened)->Error(),
              path +
                  ": the recording is truncated or damaged (its header announces 2.00 s of "
                  "audio, the file holds 1.00 s: the last 1.00 s were not heard)");
}

TEST(RecordingReader, AHeaderThatSaysNoAudioIsReadToTheEndAndTold) {
    ScratchFolder folder;
    const std::string path =
        folder.Write("unsized.wav", testing_support::WithUnsizedData(testing_support::WavBytes(
                                        std::vector<float>(12000, 0.25F), 8000)));
    RecordingOpening opened = OpenRecording(path);
    ASSERT_TRUE(opened) << opened.error();
    const std::vector<float> samples = ReadAll(**opened);
    // 12000 samples at 8000 Hz is the 1.50 s named in the notice; the samples are read in full and
    // nothing counts as an error.
    ASSERT_EQ(samples.size(), 12000U);
    // The tolerance allows for 0.25 being stored with limited precision.
    EXPECT_NEAR(samples.back(), 0.25F, 1e-3F);
    EXPECT_EQ((*opened)->Error(), "");
    EXPECT_NE((*opened)->Notice().find(path + ": the header says the recording holds no "
                                              "audio, yet 1.50 s follow it"),
              std::string::npos)
        << (*opened)->Notice();
}

TEST(RecordingReader, StartTimeComesFromTheBroadcastWaveHeader) {
    ScratchFolder folder;
    SF_BROADCAST_INFO bext{};
    // The bext date and time fields are fixed-size character arrays without a terminator, so
    // exactly 10 and 8 characters are copied.
    std::memcpy(bext.origination_date, "2026-11-14", 10);
    std::memcpy(bext.origination_time, "10:20:30", 8);
    const std::string stamped = WriteAudio(folder, "stamped.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                           8000, 1, Sine(800, 1), &bext);
    const std::string plain =
        WriteAudio(folder, "plain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, Sine(800, 1));
    const RecordingOpening with_time = OpenRecording(stamped);
    ASSERT_TRUE(with_time) << with_time.error();
    ASSERT_TRUE((*with_time)->StartTime());
    EXPECT_EQ(FormatUtc(*(*with_time)->StartTime()), "2026-11-14T10:20:30Z");
    const RecordingOpening without = OpenRecording(plain);
    ASSERT_TRUE(without) << without.error();
    // A WAV without a broadcast header gives no start time rather than a guessed one.
    EXPECT_FALSE((*without)->StartTime());
}

}  // namespace
}  // namespace selvano
