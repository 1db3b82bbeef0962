#include "receiver/frame_grammar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace selvano {
namespace {

struct HeardHeader {
    std::string text;
    float confidence;  // of each of its characters
};

HeardSequence FrameWithHeader(const HeardHeader& header) {
    HeardSequence frame;
    for (char c : header.text + "01C9868C0001E25E00031F") {
        frame.characters.push_back({.character = c, .confidence = 1});
    }
    for (std::size_t p = 0; p < header.text.size(); ++p) {
        frame.characters[p].confidence = header.confidence;
    }
    return frame;
}

// Under deep fading most frames were heard with their header in a trough, or from inside
// the frame after a fade, with whatever lay there read as a header, often surely: the
// header the beacon keys was never learned, and every frame of the pass was searched
// without it. Near the noise, noise keyed just ahead of a frame made its S an H, surely
// heard: two such frames outweighed two heard as SEL, and every later frame carried HEL.
TEST(HeaderVote, LearnsTheHeaderFramesShareThoughMostFramesHeardAnother) {
    struct Case {
        const char* name;
        std::vector<HeardHeader> heard;
        std::optional<std::string> header;
    };
    const Case cases[] = {
        {"frames that agree", {{"SEL", 1}, {"SEL", 0.9F}, {"SEL", 0.8F}}, "SEL"},
        {"two frames are too few", {{"SEL", 1}, {"SEL", 1}}, std::nullopt},
        {"three alike among frames read inside the frame or in a fade",
         {{"M83", 0.9F},
          {"SEL", 1},
          {"TJ0", 0.5F},
          {"SEL", 1},
          {"ND8", 0.6F},
          {"DSM", 0.5F},
          {"20C", 1},
          {"SEL", 0.5F},
          {"SEL", 0.3F},
          {"GTE", 0.4F}},
         "SEL"},
        {"an S heard surely as an H in as many frames as it was heard as an S",
         {{"HEL", 0.99F}, {"SEL", 0.95F}, {"SEL", 0.01F}, {"HEL", 1}},
         std::nullopt},
        {"...until more frames are heard as an S",
         {{"HEL", 0.99F}, {"SEL", 0.95F}, {"SEL", 0.01F}, {"HEL", 1}, {"SEL", 0.5F}},
         "SEL"},
        {"no header heard more than once",
         {{"SEL", 1}, {"XYZ", 1}, {"ABC", 1}, {"HEL", 1}},
         std::nullopt},
        {"two headers heard equally often",
         {{"SEL", 1}, {"HEL", 1}, {"SEL", 1}, {"HEL", 1}, {"SEL", 1}, {"HEL", 1}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderVote vote;
        for (const HeardHeader& header : c.heard) {
            vote.Add(FrameWithHeader(header));
        }
        EXPECT_EQ(vote.Header(), c.header);
    }
}

}  // namespace
}  // namespace selvano
