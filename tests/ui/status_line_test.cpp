/*
 * Checks that a StatusLine writes to the QLabel it is given on behalf of named writers, and that
 * Withdraw clears the label only while that writer's own message is still showing.
 */
#include "ui/status_line.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace selvano {
namespace {

using Writer = StatusLine::Writer;

// Withdrawing Decode, which never wrote, leaves Follow's message in place; only Follow's own
// withdrawal empties the label.
TEST(StatusLine, WithdrawTakesOffOnlyTheWritersOwnMessage) {
    QLabel label;
    StatusLine line(&label);
    line.Show(Writer::Follow, QStringLiteral("Following live.log"));
    line.Withdraw(Writer::Decode);
    EXPECT_EQ(label.text(), "Following live.log");
    line.Withdraw(Writer::Follow);
    EXPECT_TRUE(label.text().isEmpty());
}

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
