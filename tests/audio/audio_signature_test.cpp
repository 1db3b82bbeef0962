/*
 * Checks LooksLikeAudio on the first bytes of a file: the headers of several audio containers
 * count as audio, while a RIFF container of another type, a text frame line, a three-byte prefix
 * and an empty string do not.
 */
#include "audio/audio_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace selvano {
namespace {

TEST(AudioSignature, TellsRecordingsFromTextByTheirFirstBytes) {
    struct Case {
        std::string head;
        bool audio;
    };
    // Cases given as plain literals end at their first zero byte, so only the bytes before it
    // reach LooksLikeAudio; the std::string constructions with a length keep their zero bytes.
    const Case cases[] = {
        {std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16), true},
        {std::string("RF64\xff\xff\xff\xffWAVE", 12), true},
        {"fLaC\x00\x00\x00\x22", true},
        {"OggS\x00\x02", true},
        {std::string("FORM\x00\x00\x10\x00"
                     "AIFF",
                     12),
         true},
        {".snd", true},
        {"RIFF\x24\x00\x00\x00AVI ", false},  // a RIFF file that holds no audio
        {"SEL01C9868C0001E25E00031F\n", false},
        {"fla", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LooksLikeAudio(c.head), c.audio) << c.head;
    }
}

}  // namespace
}  // namespace selvano
