/*
 * Per-test fixture: the constructor shows the window, and the destructor closes every other
 * top-level window and flushes deferred deletions. The helpers click an option's indicator, read
 * chart series, replace the input text and localize decimal marks.
 */
#include "form1_fixture.h"

#include <QApplication>
#include <QChart>
#include <QCoreApplication>
#include <QEvent>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTest>

namespace selvano {

Form1Test::Form1Test() {
    form.show();
}

Form1Test::~Form1Test() {
    // An about window has no owner; close it with the test that opened it.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &form) {
            window->close();
        }
    }
    // Widgets scheduled for deletion are removed here, before the next test builds its window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Form1Test::ClickOption(int k) const {
    QRadioButton* option = Option1(k);
    // Clicks 6 px from the left edge at mid-height, where the round indicator is, rather than on
    // the caption.
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(6, option->height() / 2));
}

namespace {

// The points of the chart's one series of the given kind.
template <typename Series>
QList<QPointF> PointsOf(const QChartView* view) {
    QList<QPointF> points;
    int found = 0;
    for (QAbstractSeries* series : view->chart()->series()) {
        if (auto* xy = qobject_cast<Series*>(series)) {
            points = xy->points();
            ++found;
        }
    }
    // Exactly one series of the kind is expected. If there are more, the last one's points are
    // returned and the expectation fails; if there is none, the list is empty.
    EXPECT_EQ(found, 1) << Series::staticMetaObject.className();
    return points;
}

}  // namespace

QList<QPointF> Form1Test::ChartPoints() const {
    return PointsOf<QLineSeries>(MSChart1());
}

QList<QPointF> Form1Test::SuspectChartPoints() const {
    return PointsOf<QScatterSeries>(MSChart1());
}

void Form1Test::SetText8(const std::string& text) {
    Text8()->setPlainText(QString::fromStdString(text));
}

// Replaces every '.'; for example "4.0" becomes "4,0" where the decimal mark is a comma.
QString WithSystemMark(const QString& text) {
    QString marked = text;
    return marked.replace(u'.', QLocale::system().decimalPoint());
}

}  // namespace selvano
