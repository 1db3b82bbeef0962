#include "form1_fixture.h"

#include <QApplication>
#include <QChart>
#include <QCoreApplication>
#include <QEvent>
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Form1Test::ClickOption(int k) const {
    QRadioButton* option = Option1(k);
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(6, option->height() / 2));
}

QList<QPointF> Form1Test::ChartPoints() const {
    const auto series = MSChart1()->chart()->series();
    if (series.size() != 1) {
        ADD_FAILURE() << "the chart holds " << series.size() << " series";
        return {};
    }
    return qobject_cast<QXYSeries*>(series.first())->points();
}

void Form1Test::SetText8(const std::string& text) {
    Text8()->setPlainText(QString::fromStdString(text));
}

QString WithSystemMark(const QString& text) {
    QString marked = text;
    return marked.replace(u'.', QLocale::system().decimalPoint());
}

}  // namespace selvano
