/*
 * Draws the program's pictures in code with QPainter. ProgramIcon paints a tilted satellite
 * sending beacon arcs across a starry sky, and ProgramPicture is that icon at 64 pixels.
 * InfoWindowIcon paints a small gridded screen showing a keyed carrier trace. The colours are
 * constants shared by all three.
 */
#include "ui/window/program_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace selvano {

namespace {

const QColor kNightSky(16, 30, 64);
const QColor kStar(230, 236, 255);
const QColor kBody(214, 170, 62);
const QColor kBodyEdge(120, 88, 20);
const QColor kPanel(40, 96, 190);
const QColor kPanelLine(150, 190, 250);
const QColor kWave(120, 230, 140);
const QColor kScreen(12, 44, 24);
const QColor kScreenGrid(36, 90, 52);
const QColor kTrace(150, 255, 150);

// Outlines the panel, then divides it into three columns and two rows of cells.
void DrawSolarPanel(QPainter& painter, const QRectF& panel) {
    painter.setPen(QPen(kPanelLine, 1.0));
    painter.setBrush(kPanel);
    painter.drawRect(panel);
    for (int k = 1; k < 3; ++k) {
        const qreal x = panel.left() + panel.width() * k / 3.0;
        painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
    }
    const qreal y = panel.center().y();
    painter.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
}

}  // namespace

QImage ProgramIcon(int size) {
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kNightSky);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit square, whatever the size in pixels.
    painter.scale(size / 64.0, size / 64.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kStar);
    for (const QPointF star :
         {QPointF(6, 8), QPointF(54, 6), QPointF(10, 52), QPointF(58, 30), QPointF(30, 4)}) {
        painter.drawEllipse(star, 0.9, 0.9);
    }

    // The satellite, tilted, upper left: two wings, a body and a whip antenna.
    painter.save();
    painter.translate(24, 24);
    // Everything up to restore is placed around the body's centre at (24, 24), turned 30 degrees
    // anticlockwise on screen.
    painter.rotate(-30);
    DrawSolarPanel(painter, QRectF(-22, -4, 14, 8));
    DrawSolarPanel(painter, QRectF(8, -4, 14, 8));
    painter.setPen(QPen(kBodyEdge, 1.0));
    painter.setBrush(kBody);
    painter.drawRect(QRectF(-7, -7, 14, 14));
    painter.setPen(QPen(kStar, 1.2));
    painter.drawLine(QPointF(0, 7), QPointF(0, 15));
    // Returns to the untilted system, so the arcs are not rotated.
    painter.restore();

    // The beacon: three widening arcs towards the lower right.
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        // Radii of 12, 20 and 28 around the point (30, 30).
        const qreal radius = 12.0 + 8.0 * k;
        painter.setPen(QPen(kWave, 2.4, Qt::SolidLine, Qt::RoundCap));
        // Qt arc angles are in sixteenths of a degree: each arc starts 20 degrees below the
        // right-hand horizontal and runs a further 50 degrees clockwise.
        painter.drawArc(QRectF(30 - radius, 30 - radius, 2 * radius, 2 * radius), -20 * 16,
                        -50 * 16);
    }
    return picture;
}

QPixmap ProgramPicture() {
    return QPixmap::fromImage(ProgramIcon(64));
}

QPixmap InfoWindowIcon() {
    // 64 by 53 pixels, not square.
    QPixmap picture(64, 53);
    picture.fill(kScreen);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(kScreenGrid, 1.0));
    // Grid lines at x = 8, 16, ... 56 and y = 6, 14, ... 46, set half a pixel in so that each
    // one-pixel line fills a single pixel column or row.
    for (int x = 8; x < 64; x += 8) {
        painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, 53));
    }
    for (int y = 6; y < 53; y += 8) {
        painter.drawLine(QPointF(0, y + 0.5), QPointF(64, y + 0.5));
    }

    // A keyed carrier spelling dah-dit-dah-dit: high while the key is down.
    const int keyed[] = {3, -1, 1, -1, 3, -1, 1};  // key-down (+) and key-up (-) lengths
    QPainterPath trace;
    const qreal low = 38.0;
    const qreal high = 16.0;
    const qreal unit = 4.0;
    qreal x = 4.0;
    trace.moveTo(0, low);
    trace.lineTo(x, low);
    for (const int length : keyed) {
        const qreal y = length > 0 ? high : low;
        trace.lineTo(x, y);
        // With 4 pixels per unit and a start at x = 4, the lengths add up to 11 units, so the
        // keyed part ends at x = 48.
        x += unit * (length > 0 ? length : -length);
        trace.lineTo(x, y);
    }
    // Drops back to the low level after the last key-down and runs the line on to the right edge.
    trace.lineTo(x, low);
    trace.lineTo(64, low);
    painter.setPen(QPen(kTrace, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(trace);
    return picture;
}

}  // namespace selvano
