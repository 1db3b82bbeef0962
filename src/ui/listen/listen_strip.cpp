/*
 * Draws the live listening view: a level bar on the left, a waterfall image in the middle and the
 * Stop button at the right edge. ShowView stores the level and tone, scrolls the image down one
 * row, colours the new top row from the spectrum and asks for a repaint. paintEvent then scales
 * the image into whatever width lies between the bar and the button. Clear resets everything to
 * the floor, so the next listening starts blank.
 */
#include "ui/listen/listen_strip.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace selvano {

namespace {

// The bar and the waterfall take this height less 2 pixels above and below.
constexpr int kHeight = 40;
// The image keeps this many rows of history, and its width is one pixel per spectrum value.
constexpr int kWaterfallRows = 36;
constexpr int kLevelWidth = 96;
constexpr int kGap = 6;
// The level bar and the waterfall's colours span this range of dB of full scale.
constexpr double kFloorDb = -90;
constexpr double kTopDb = 0;

// Maps dB linearly from floor to top onto 0 to 1. For example, -45 dB gives 0.5, anything under
// -90 gives 0 and anything over 0 gives 1.
double Share(double db) {
    return std::clamp((db - kFloorDb) / (kTopDb - kFloorDb), 0.0, 1.0);
}

// Dark blue for the floor through green and yellow to white for the loudest.
QRgb WaterfallColour(double db) {
    const double share = Share(db);
    const auto channel = [](double value) {
        return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    };
    // At share 0 the colour is (0, 0, 102), at 0.5 it is (0, 179, 153), and at 1 it is (255, 255,
    // 51).
    return qRgb(channel(2 * share - 1), channel(2 * share - 0.3),
                channel(0.4 + share - 1.2 * share * share));
}

}  // namespace

ListenStrip::ListenStrip(QWidget* parent)
    : QWidget(parent),
      stop_(new QPushButton(tr("Stop"), this)),
      waterfall_(static_cast<int>(InputMonitor::kRowValues), kWaterfallRows, QImage::Format_RGB32) {
    setObjectName(QStringLiteral("ListenStrip"));
    setAccessibleName(tr("Input level and spectrum"));
    setFixedHeight(kHeight);
    setMinimumWidth(400);
    stop_->setObjectName(QStringLiteral("ListenStop"));
    stop_->setToolTip(tr("Stop listening"));
    connect(stop_, &QPushButton::clicked, this, &ListenStrip::StopClicked);
    Clear();
}

void ListenStrip::ShowView(double levelDb, const SpectrumRow& row, double toneHz) {
    levelDb_ = levelDb;
    toneHz_ = toneHz;
    // The rows move down by one; the new one goes on top.
    const int width = waterfall_.width();
    // The copy runs from the bottom up, so each row takes its upper neighbour before that
    // neighbour is overwritten, and the oldest row drops off.
    for (int y = waterfall_.height() - 1; y > 0; --y) {
        std::copy_n(reinterpret_cast<const QRgb*>(waterfall_.constScanLine(y - 1)), width,
                    reinterpret_cast<QRgb*>(waterfall_.scanLine(y)));
    }
    auto* top = reinterpret_cast<QRgb*>(waterfall_.scanLine(0));
    for (int x = 0; x < width; ++x) {
        // Columns beyond the row's values are painted in the floor colour, so a short row leaves
        // the right side dark.
        const auto value = static_cast<std::size_t>(x) < row.power.size()
                               ? static_cast<double>(row.power[static_cast<std::size_t>(x)])
                               : kFloorDb;
        top[x] = WaterfallColour(value);
    }
    ++rowsShown_;
    // A tone of 0 or less means the receiver has not found one yet.
    const QString tone =
        toneHz > 0 ? tr("tone %1 Hz").arg(std::lround(toneHz)) : tr("looking for the tone");
    setToolTip(tr("Input %1 dB; %2").arg(std::lround(levelDb)).arg(tone));
    update();
}

void ListenStrip::Clear() {
    levelDb_ = kFloorDb;
    toneHz_ = 0;
    rowsShown_ = 0;
    waterfall_.fill(WaterfallColour(kFloorDb));
    setToolTip(QString());
    update();
}

QRect ListenStrip::LevelArea() const {
    return {0, 2, kLevelWidth, height() - 4};
}

QRect ListenStrip::WaterfallArea() const {
    const int left = kLevelWidth + kGap;
    // The waterfall ends kGap before the button, whose place resizeEvent sets. It is at least 1
    // pixel wide even when the strip is very narrow.
    const int right = stop_->geometry().left() - kGap;
    return {left, 2, std::max(1, right - left), height() - 4};
}

void ListenStrip::resizeEvent(QResizeEvent* /*event*/) {
    // Keeps the button at the right edge, centred vertically, which is what WaterfallArea measures
    // from.
    stop_->move(width() - stop_->width(), (height() - stop_->height()) / 2);
}

void ListenStrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect level = LevelArea();
    painter.fillRect(level, palette().base());
    QRect bar = level;
    // The bar takes the level's share of the area's width. For example, -45 dB fills 48 of 96
    // pixels.
    bar.setWidth(static_cast<int>(std::lround(level.width() * Share(levelDb_))));
    // Red near full scale, where the sound card clips.
    painter.fillRect(bar, levelDb_ > -3 ? QColor(200, 40, 40) : QColor(40, 160, 60));
    painter.setPen(palette().text().color());
    painter.drawText(level, Qt::AlignCenter, tr("%1 dB").arg(std::lround(levelDb_)));
    painter.drawRect(level.adjusted(0, 0, -1, -1));

    const QRect waterfall = WaterfallArea();
    painter.drawImage(waterfall, waterfall_);
    if (toneHz_ > 0) {
        // The receiver's tone sits in the middle of every row.
        painter.setPen(QColor(255, 255, 255, 120));
        // The tone is marked by a short tick at the top of the middle column, as every row is
        // centred on the tone.
        const int x = waterfall.left() + waterfall.width() / 2;
        painter.drawLine(x, waterfall.top(), x, waterfall.top() + 3);
    }
}

}  // namespace selvano
