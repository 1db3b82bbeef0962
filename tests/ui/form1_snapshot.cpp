// form1_snapshot [--frame=N] LOG PNG [CHANNEL [ABOUT_PNG]]: renders the main window with a
// beacon log decoded (optionally with another channel clicked and frame N shown) into a
// PNG file, and the about window into another, to look at the layout without a display.
#include <QApplication>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/window/file_dialogs.h"
#include "ui/window/info_window.h"
#include "ui/window/message_boxes.h"

namespace {

// A message box would wait for an operator; the tool prints the message instead.
class PrintedMessageBoxes final : public selvano::MessageBoxes {
  public:
    void Information(QWidget*, const QString& title, const QString& text) override {
        Print(title, text);
    }
    void Warning(QWidget*, const QString& title, const QString& text) override {
        Print(title, text);
    }

  private:
    static void Print(const QString& title, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    const QString frameOption = QStringLiteral("--frame=");
    int frame = 0;
    for (auto argument = arguments.begin(); argument != arguments.end();) {
        if (argument->startsWith(frameOption)) {
            frame = argument->mid(frameOption.size()).toInt();
            argument = arguments.erase(argument);
        } else {
            ++argument;
        }
    }
    if (arguments.size() < 3) {
        std::fputs("usage: form1_snapshot [--frame=N] LOG PNG [CHANNEL [ABOUT_PNG]]\n", stderr);
        return 2;
    }
    selvano::AppState state;
    PrintedMessageBoxes messageBoxes;
    selvano::QtFileDialogs fileDialogs;  // the tool opens no menu
    const QTemporaryDir settingsFolder;  // the user's own settings stay untouched
    QSettings settings(settingsFolder.filePath(QStringLiteral("settings.ini")),
                       QSettings::IniFormat);
    selvano::Form1 form(state, messageBoxes, fileDialogs, settings);
    form.show();
    form.OpenBeaconLog(arguments.at(1));
    if (arguments.size() > 3) {
        const QString option = QStringLiteral("Option1_") + arguments.at(3);
        if (auto* button = form.findChild<QRadioButton*>(option)) {
            button->click();
        }
    }
    if (frame > 0) {
        form.findChild<QScrollBar*>(QStringLiteral("HScroll1"))->setValue(frame);
    }
    QApplication::processEvents();
    if (!form.grab().save(arguments.at(2))) {
        std::fputs("cannot write the picture\n", stderr);
        return 1;
    }
    if (arguments.size() > 4) {
        selvano::Info about;
        about.show();
        QApplication::processEvents();
        if (!about.grab().save(arguments.at(4))) {
            std::fputs("cannot write the picture of the about window\n", stderr);
            return 1;
        }
    }
    return 0;
}
