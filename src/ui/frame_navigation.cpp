#include "ui/frame_navigation.h"

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

#include "ui/value_panel.h"

namespace selvano {

QString IndicatorText(int position, int frameCount) {
    return QStringLiteral("#%1 / %2").arg(position).arg(frameCount);
}

FrameNavigation::FrameNavigation(const AppState& state, QScrollBar* hScroll1, QLineEdit* text2,
                                 ValuePanel& panel)
    : state_(state), hScroll1_(hScroll1), text2_(text2), panel_(panel) {
    QObject::connect(hScroll1_, &QScrollBar::valueChanged, hScroll1_,
                     [this] { OnHScroll1Change(); });
}

void FrameNavigation::AfterDecode() {
    hScroll1_->setEnabled(true);
    text2_->setText(IndicatorText(hScroll1_->value(), state_.telemetry.FrameCount));
    // A Qt scroll bar would follow a maximum below its minimum down to 0; with no frames
    // the range stays 1..1, so the position lands on 1.
    hScroll1_->setMaximum(std::max(state_.telemetry.FrameCount, hScroll1_->minimum()));
}

int FrameNavigation::Position() const {
    return hScroll1_->value();
}

void FrameNavigation::OnHScroll1Change() {
    const int position = hScroll1_->value();
    text2_->setText(IndicatorText(position, state_.telemetry.FrameCount));
    if (position > 0) {
        panel_.ShowFrame(position);
    }
}

}  // namespace selvano
