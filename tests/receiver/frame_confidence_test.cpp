#include "receiver/frame_confidence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "decoder/heard_uncertainty.h"

namespace selvano {
namespace {

struct FrameDoubtCase {
    std::string name;
    std::vector<float> heard;  // each character's own confidence
    bool marked;               // whether the frame comes out heard uncertainly
};

void PrintTo(const FrameDoubtCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameDoubt : public testing::TestWithParam<FrameDoubtCase> {};

// A frame's lowest confidence tells how likely the whole frame is right, and only the
// character holding the doubt carries it: the frame's other fields stay as sure as heard.
TEST_P(FrameDoubt, TheLeastSureCharacterCarriesHowLikelyTheFrameIsRight) {
    std::vector<float> confidence = GetParam().heard;
    CarryFrameDoubt(confidence);
    float whole = 1;
    for (float c : GetParam().heard) {
        whole *= c;
    }
    const auto least = std::min_element(GetParam().heard.begin(), GetParam().heard.end()) -
                       GetParam().heard.begin();
    for (std::size_t k = 0; k < confidence.size(); ++k) {
        EXPECT_FLOAT_EQ(confidence[k], static_cast<long>(k) == least ? whole : GetParam().heard[k])
            << k;
    }
    EXPECT_EQ(*std::min_element(confidence.begin(), confidence.end()) < kUncertainConfidence,
              GetParam().marked);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameDoubt,
    testing::Values(FrameDoubtCase{"every character certain", std::vector<float>(25, 1.0F), false},
                    // Ten characters at 0.93 each: none alone is doubtful, together they are.
                    FrameDoubtCase{"ten fairly sure characters",
                                   [] {
                                       std::vector<float> heard(25, 1.0F);
                                       std::fill_n(heard.begin() + 5, 10, 0.93F);
                                       return heard;
                                   }(),
                                   true},
                    FrameDoubtCase{"one fairly sure character",
                                   [] {
                                       std::vector<float> heard(25, 1.0F);
                                       heard[12] = 0.93F;
                                       return heard;
                                   }(),
                                   false},
                    FrameDoubtCase{"one character already marked",
                                   [] {
                                       std::vector<float> heard(25, 0.99F);
                                       heard[3] = 0.3F;
                                       return heard;
                                   }(),
                                   true}),
    [](const testing::TestParamInfo<FrameDoubtCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The header a frame is searched with is expected: keying that barely tells its character
// leaves it about as sure as expected, keying that clearly calls another character marks it.
TEST(HeaderExpected, KeyingThatClearlyCallsAnotherCharacterStillMarksIt) {
    constexpr float kExpected = 0.9F;
    constexpr std::size_t kAlphabet = 40;
    EXPECT_GT(ConfidenceExpected(0.05F, kExpected, kAlphabet), kUncertainConfidence);
    EXPECT_LT(ConfidenceExpected(0.001F, kExpected, kAlphabet), kUncertainConfidence);
    EXPECT_GT(ConfidenceExpected(0.97F, kExpected, kAlphabet), 0.99F);
    EXPECT_FLOAT_EQ(ConfidenceExpected(0.4F, kExpected, 1), 0.4F);
}

}  // namespace
}  // namespace selvano
