/*
 * Keeps the option buttons acting as one group and charts the chosen channel. A click on
 * Option1[n], or SelectChannel from code, resets every value box to the plain colour, highlights
 * box n, unchecks the other options and charts channel n. The chart takes each frame's value of
 * that channel from the store, and collects the frames whose field in that channel is suspect as a
 * second list.
 */
#include "ui/frames/channel_selection.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPalette>
#include <QPointF>
#include <QRadioButton>

#include "ui/frames/history_chart.h"

namespace selvano {

namespace {

void SetBackground(QLineEdit* box, const QColor& colour) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

bool IsChannel(int n) {
    return n >= 0 && n < kChannelCount;
}

}  // namespace

ChannelSelection::ChannelSelection(const TelemetryState& telemetry, const PanelControls& controls,
                                   QGroupBox* chartFrame, HistoryChart& chart)
    : telemetry_(telemetry), controls_(controls), chartFrame_(chartFrame), chart_(chart) {
    for (int n = 0; n < kChannelCount; ++n) {
        QRadioButton* option = controls_.Option1[static_cast<std::size_t>(n)];
        // n is captured by value, so each button's handler works on its own channel.
        QObject::connect(option, &QRadioButton::clicked, option, [this, n] { OnOption1Click(n); });
    }
}

void ChannelSelection::OnOption1Click(int n) {
    if (!IsChannel(n)) {
        return;
    }
    // Every box is reset before one is highlighted, so only the chosen channel stays marked when
    // the choice moves to another.
    for (QLineEdit* box : controls_.Text1) {
        SetBackground(box, kPlainBoxColour);
    }
    SetBackground(controls_.Text1[static_cast<std::size_t>(n)], kHighlightColour);
    for (int i = 0; i < kChannelCount; ++i) {
        if (i != n) {
            controls_.Option1[static_cast<std::size_t>(i)]->setChecked(false);
        }
    }
    ShowChannelChart(n);
}

void ChannelSelection::SelectChannel(int n) {
    if (!IsChannel(n)) {
        return;
    }
    // Checking from code raises no click, so the click handling runs here, once.
    controls_.Option1[static_cast<std::size_t>(n)]->setChecked(true);
    OnOption1Click(n);
}

void ChannelSelection::ShowChannelChart(int i) {
    if (!IsChannel(i)) {
        return;
    }
    chartFrame_->setTitle(
        QString::fromStdString(ChannelCaption(kFrameFields[static_cast<std::size_t>(i)])));
    const int frameCount = telemetry_.FrameCount;
    if (frameCount <= 0) {
        return;
    }
    const auto channel = static_cast<std::size_t>(i);
    QList<QPointF> points;
    QList<QPointF> suspect;
    points.reserve(frameCount);
    // Frames are numbered from 1 and the x of a point is its frame number; with FrameCount 3 the
    // points sit at x = 1, 2 and 3.
    for (int j = 1; j <= frameCount; ++j) {
        const FrameRecord* frame = telemetry_.Frames.Find(j);
        if (frame == nullptr) {
            break;  // the decode never counts more frames than the store holds
        }
        points.append(QPointF(j, frame->Value[channel]));
        // A suspect frame's point goes into both lists with the same coordinates.
        if (frame->suspect.Test(i)) {
            suspect.append(points.back());
        }
    }
    chart_.Show(points, suspect);
}

}  // namespace selvano
