// A WAV recording whose Broadcast Wave header says when it started, as recorders of
// satellite passes write them.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace selvano::testing_support {

// Writes mono samples at rate to path with the origination date ("2026-11-14") and time
// ("18:37:00") in its header.
inline void WriteBroadcastWav(const std::string& path, const std::vector<float>& samples, int rate,
                              std::string_view date, std::string_view time) {
    ASSERT_EQ(date.size(), 10u) << date;
    ASSERT_EQ(time.size(), 8u) << time;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    SF_BROADCAST_INFO bext{};
    std::memcpy(bext.origination_date, date.data(), date.size());
    std::memcpy(bext.origination_time, time.data(), time.size());
    sf_command(file, SFC_SET_BROADCAST_INFO, &bext, sizeof bext);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

}  // namespace selvano::testing_support
