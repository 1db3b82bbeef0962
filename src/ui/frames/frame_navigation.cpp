#include "ui/frames/frame_navigation.h"

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

#include "ui/frames/value_panel.h"

namespace selvano {

QString IndicatorText(int position, int frameCount) {
    return QStringLiteral("#%1 / %2").arg(position).arg(frameCount);
}

FrameNavigation::FrameNavigation(const TelemetryState& telemetry, QScrollBar* scrollBar,
                                 QLineEdit* indicator, ValuePanel& panel)
    : telemetry_(telemetry), scrollBar_(scrollBar), indicator_(indicator), panel_(panel) {
    QObject::connect(scrollBar_, &QScrollBar::valueChanged, scrollBar_,
                     [this] { OnHScroll1Change(); });
}

void FrameNavigation::AfterDecode() {
    scrollBar_->setEnabled(true);
    indicator_->setText(IndicatorText(scrollBar_->value(), telemetry_.FrameCount));
    // A Qt scroll bar would follow a maximum below its minimum down to 0; with no frames
    // the range stays 1..1, so the position lands on 1.
    scrollBar_->setMaximum(std::max(telemetry_.FrameCount, scrollBar_->minimum()));
}

int FrameNavigation::Position() const {
    return scrollBar_->value();
}

void FrameNavigation::OnHScroll1Change() {
    const int position = scrollBar_->value();
    indicator_->setText(IndicatorText(position, telemetry_.FrameCount));
    if (position > 0) {
        panel_.ShowFrame(position);
    }
}

}  // namespace selvano
