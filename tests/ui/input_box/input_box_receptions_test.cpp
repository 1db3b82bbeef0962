// Received lines written into the input box: where each delivery goes, and what a decode
// of the box then knows of them.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/reference_frame.h"
#include "decoder/decode_text.h"
#include "decoder/telemetry_state.h"
#include "ui/input_box/input_box_receptions.h"
#include "ui/input_box/line_origins.h"

namespace selvano {
namespace {

using namespace std::chrono;

constexpr ReceptionTime kHeard = sys_days{2026y / 11 / 14} + 18h + 37min + 2800ms;
const ReceptionSource kFollowed{ReceptionSourceKind::FollowedLog, "live.log"};
const ReceptionSource kSoundCard{ReceptionSourceKind::SoundCard, "Radio"};

class InputBoxReceptionsTest : public testing::Test {
  protected:
    void Take(const ReceptionSource& source, std::vector<Reception> lines,
              std::optional<std::string> partial = std::nullopt, bool startsOver = false) {
        receptions.Take({.source = source,
                         .startsOver = startsOver,
                         .lines = std::move(lines),
                         .partial = std::move(partial)});
    }

    std::string Text() const { return box.toPlainText().toStdString(); }

    QPlainTextEdit box;
    QScrollBar position{Qt::Horizontal};
    InputBoxReceptions receptions{box, position};
};

TEST_F(InputBoxReceptionsTest, ASourcesPartialLineIsReplacedByWhatItBecame) {
    Take(kFollowed, {{.text = "first"}}, "seco", true);
    EXPECT_EQ(Text(), "first\nseco");
    Take(kFollowed, {{.text = "second", .time = kHeard}, {.text = "third"}}, "");
    EXPECT_EQ(Text(), "first\nsecond\nthird\n");
    EXPECT_EQ(ReceptionTimeOf(box.document()->findBlockByNumber(1)), kHeard);
    EXPECT_EQ(ReceptionTimeOf(box.document()->findBlockByNumber(2)), std::nullopt);
}

// What the operator typed into a partial line is theirs; the line it became comes after it.
TEST_F(InputBoxReceptionsTest, AnEditedPartialLineStaysAndTheLineFollowsIt) {
    Take(kFollowed, {}, "SEL01", true);
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    end.insertText(" typed");
    Take(kFollowed, {{.text = "SEL01CA"}}, "");
    EXPECT_EQ(Text(), "SEL01 typed\nSEL01CA\n");
}

// Another source's lines never take the place of a partial line they did not write.
TEST_F(InputBoxReceptionsTest, AnotherSourceGoesOnALineAfterAPartialLine) {
    Take(kFollowed, {}, "half", true);
    Take(kSoundCard, {{.text = "heard", .time = kHeard}});
    EXPECT_EQ(Text(), "half\nheard");
    EXPECT_EQ(ReceptionTimeOf(box.document()->lastBlock()), kHeard);
}

// A frame heard live carries its confidences as a recording's do: the decode marks the
// field of the unsure character, and an edit of the line takes the mark away.
TEST_F(InputBoxReceptionsTest, AFrameHeardUnsurelyHasItsFieldMarked) {
    const std::string& frame = testing_support::kReferenceFrame;
    std::vector<float> confidence(frame.size(), 0.99F);
    confidence[8] = 0.2F;  // the current's second character
    Take(kSoundCard, {{.text = frame, .time = kHeard, .confidence = confidence}});

    TelemetryState telemetry;
    DecodeText(box.toPlainText().toStdString(), telemetry);
    receptions.MarkHeardUncertainly(telemetry);
    ASSERT_EQ(telemetry.FrameCount, 1);
    EXPECT_EQ(telemetry.Frames.Find(1)->suspect.Reason(3), SuspectReason::HeardUncertainly);
    EXPECT_FALSE(telemetry.Frames.Find(1)->suspect.Test(2));

    // The CSV export of the box has the same confidences, as for a recording.
    const std::vector<LineOrigin> origins = LineOrigins(*box.document());
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].receivedUtc, kHeard);
    EXPECT_EQ(std::vector<float>(origins[0].confidence.begin(), origins[0].confidence.end()),
              confidence);

    std::string edited = frame;
    edited[20] = edited[20] == '0' ? '1' : '0';
    TelemetryState again;
    DecodeText(edited, again);
    receptions.MarkHeardUncertainly(again);
    EXPECT_FALSE(again.Frames.Find(1)->suspect.Test(3));
}

}  // namespace
}  // namespace selvano
