// form1_snapshot LOG PNG [CHANNEL]: renders the main window with a beacon log decoded (and
// optionally another channel clicked) into a PNG file, to look at the layout without a
// display.
#include <QApplication>
#include <QPixmap>
#include <QRadioButton>

#include <cstdio>

#include "app_state.h"
#include "form1.h"
#include "message_boxes.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: form1_snapshot LOG PNG [CHANNEL]\n", stderr);
        return 2;
    }
    selvano::AppState state;
    selvano::QtMessageBoxes messageBoxes;
    selvano::Form1 form(state, messageBoxes);
    form.show();
    form.OpenBeaconLog(arguments.at(1));
    if (arguments.size() > 3) {
        const QString option = QStringLiteral("Option1_") + arguments.at(3);
        if (auto* button = form.findChild<QRadioButton*>(option)) {
            button->click();
        }
    }
    QApplication::processEvents();
    if (!form.grab().save(arguments.at(2))) {
        std::fputs("cannot write the picture\n", stderr);
        return 1;
    }
    return 0;
}
