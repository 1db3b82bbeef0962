// A fresh main window on a fresh program state for every test, with its controls found by
// their names.
#pragma once

#include <QChartView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointF>
#include <QRadioButton>
#include <QScrollBar>
#include <QXYSeries>

#include <gtest/gtest.h>

#include <string>

#include "ui/form1.h"
#include "window_surroundings.h"

namespace selvano {

class Form1Test : public testing::Test, protected WindowSurroundings {
  protected:
    Form1Test();
    ~Form1Test() override;

    template <typename Widget>
    Widget* Control(const QString& name) const {
        auto* widget = form.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    QPlainTextEdit* Text8() const { return Control<QPlainTextEdit>(QStringLiteral("Text8")); }
    QLineEdit* Text1(int k) const { return Control<QLineEdit>(QStringLiteral("Text1_%1").arg(k)); }
    QRadioButton* Option1(int k) const {
        return Control<QRadioButton>(QStringLiteral("Option1_%1").arg(k));
    }
    QLabel* Label2(int k) const { return Control<QLabel>(QStringLiteral("Label2_%1").arg(k)); }
    QScrollBar* HScroll1() const { return Control<QScrollBar>(QStringLiteral("HScroll1")); }
    QLineEdit* Text2() const { return Control<QLineEdit>(QStringLiteral("Text2")); }
    QLabel* Label1() const { return Control<QLabel>(QStringLiteral("Label1")); }
    QGroupBox* Frame1() const { return Control<QGroupBox>(QStringLiteral("Frame1")); }
    QChartView* MSChart1() const { return Control<QChartView>(QStringLiteral("MSChart1")); }

    // Clicks the round indicator of option k, as the operator does.
    void ClickOption(int k) const;

    // The points of the history chart's line of values.
    QList<QPointF> ChartPoints() const;
    // The points the history chart marks as copy errors.
    QList<QPointF> SuspectChartPoints() const;

    // Replaces the whole text of the input box, as a paste over a selection of all would.
    void SetText8(const std::string& text);

    Form1 form{state, messageBoxes, fileDialogs, settings};
};

// text with its '.' replaced by the decimal mark of the user's regional settings.
QString WithSystemMark(const QString& text);

}  // namespace selvano
