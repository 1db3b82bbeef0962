/*
 * Checks StatusLine's ownership rule: Show records which writer put the label's text there, and
 * Withdraw clears it only while that writer's message is still showing. A message too wide for the
 * label is cut in the middle with an ellipsis, and the whole text goes to the tooltip. Both the
 * text and the tooltip are cleared on withdrawal.
 */
#include "ui/window/status_line.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace selvano {
namespace {

using Writer = StatusLine::Writer;

TEST(StatusLine, WithdrawTakesOffOnlyTheWritersOwnMessage) {
    QLabel label;
    StatusLine line(&label);
    line.Show(Writer::Follow, QStringLiteral("Following live.log"));
    line.Withdraw(Writer::Decode);
    EXPECT_EQ(label.text(), "Following live.log");
    line.Withdraw(Writer::Follow);
    EXPECT_TRUE(label.text().isEmpty());
}

// After Export writes over Follow, Follow's withdrawal does nothing; text set on the label
// directly is not Export's either, so it stays.
TEST(StatusLine, AMessageWrittenSinceStays) {
    QLabel label;
    StatusLine line(&label);
    line.Show(Writer::Follow, QStringLiteral("Following live.log"));
    line.Show(Writer::Export, QStringLiteral("3 frames exported to live.csv"));
    line.Withdraw(Writer::Follow);
    EXPECT_EQ(label.text(), "3 frames exported to live.csv");

    label.setText(QStringLiteral("written on the label itself"));
    line.Withdraw(Writer::Export);
    EXPECT_EQ(label.text(), "written on the label itself");
}

TEST(StatusLine, ALongMessageLosesItsMiddleAndShowsWholeInTheTooltip) {
    QLabel label;
    // At 200 pixels wide, the 60 x's make the message too long; the shown text must fit the
    // contents width and keep both ends around the U+2026 ellipsis.
    label.resize(200, 17);
    StatusLine line(&label);
    const QString message = "/home/op/Satellite pictures/" + QString(60, u'x') +
                            "/sel2_13122026.bmp converted and saved";
    line.Show(Writer::Screenshot, message);
    const QString shown = label.text();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_TRUE(shown.startsWith("/home/")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("converted and saved")) << shown.toStdString();
    EXPECT_EQ(label.toolTip(), message);

    line.Withdraw(Writer::Screenshot);
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_TRUE(label.toolTip().isEmpty());

    // A short message that follows is shown as written, with no tooltip left over from before.
    line.Show(Writer::Export, "3 frames exported to a.csv");
    EXPECT_EQ(label.text(), "3 frames exported to a.csv");
    EXPECT_TRUE(label.toolTip().isEmpty());
}

// Has no expectations: it passes as long as Show and Withdraw return normally after the label has
// been destroyed.
TEST(StatusLine, OutlivesItsLabel) {
    auto label = std::make_unique<QLabel>();
    StatusLine line(label.get());
    label.reset();
    line.Show(Writer::Screenshot, QStringLiteral("late"));
    line.Withdraw(Writer::Screenshot);
}

}  // namespace
}  // namespace selvano
