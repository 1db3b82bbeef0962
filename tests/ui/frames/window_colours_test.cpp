// The window stays readable under a dark palette: each control's text and background
// follow the palette together, or are fixed together.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "beacon_lines.h"
#include "ui/form1.h"
#include "window_surroundings.h"

namespace selvano {
namespace {

// Relative luminance as used by the WCAG contrast ratio: each sRGB channel is linearised, then the
// channels are weighted, giving 0 for black and 1 for white.
double Luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The contrast ratio (1 to 21) between a control's most common colour, its background,
// and the colour of its picture that stands out most from it, its text.
double TextContrast(QWidget* control) {
    const QImage picture = control->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    // The most frequent pixel colour is taken as the background; on a tie, max_element keeps the
    // first, which in the ordered map is the smallest QRgb value.
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    // Starting at 1 makes a single-colour picture report no contrast rather than an undefined
    // value.
    double contrast = 1.0;
    const double lb = Luminance(background);
    for (const auto& [colour, count] : counts) {
        const double lc = Luminance(colour);
        // Ratio (lighter + 0.05) / (darker + 0.05); white on black gives 1.05 / 0.05 = 21, the top
        // of the range.
        contrast = std::max(contrast, (std::max(lb, lc) + 0.05) / (std::min(lb, lc) + 0.05));
    }
    return contrast;
}

// Light text on dark Window, Base and Button roles, so any control that fixes only one of the pair
// would lose contrast.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    return dark;
}

class DarkPaletteWindow : public testing::Test, protected WindowSurroundings {
  protected:
    // Saves the application palette before replacing it. The destructor destroys the form first,
    // then restores the palette, so later tests start under the original palette.
    DarkPaletteWindow() : lightPalette_(QApplication::palette()) {
        QApplication::setPalette(DarkPalette());
        form = std::make_unique<Form1>(state, messageBoxes, fileDialogs, settings);
        form->show();
    }
    ~DarkPaletteWindow() override {
        form.reset();
        QApplication::setPalette(lightPalette_);
    }

    QPalette lightPalette_;
    std::unique_ptr<Form1> form;
};

TEST_F(DarkPaletteWindow, EveryTextStandsOutFromItsBackground) {
    FrameFields copyError;
    // Frame 2 carries a copy error in the current field, so the red-marked box is among the
    // controls checked once HScroll1 shows frame 2.
    copyError.current = "8T";
    form->findChild<QPlainTextEdit*>("Text8")->setPlainText(
        QString::fromStdString(TextOf({FrameLine({}), FrameLine(copyError)})));
    form->findChild<QScrollBar*>("HScroll1")->setValue(2);
    QStringList names = {"Text8", "Text2"};
    for (int k = 0; k < 9; ++k) {
        names << QStringLiteral("Text1_%1").arg(k) << QStringLiteral("Option1_%1").arg(k);
    }
    for (const QString& name : names) {
        QWidget* control = form->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        // Text8 is a scroll area: its text is drawn on its viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
            control = area->viewport();
        }
        // 4.5 is the WCAG minimum contrast for normal-size text at level AA.
        EXPECT_GE(TextContrast(control), 4.5) << name.toStdString();
    }
}

}  // namespace
}  // namespace selvano
