// selvano-decoder [FILE]: the decoder window, opened on a beacon log when one is named.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>

#include "app/display_check.h"
#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/window/file_dialogs.h"
#include "ui/window/message_boxes.h"

namespace {

void DescribeProgram(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("SELVANO-II CW telemetry decoder"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Beacon log to open in the input box."),
                                 QStringLiteral("[FILE]"));
}

void NameProgram() {
    QCoreApplication::setOrganizationName(QStringLiteral("selvano"));
    QCoreApplication::setApplicationName(QStringLiteral("selvano-decoder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SELVANO_VERSION));
}

// --help and --version are answered before the window toolkit starts, which needs a
// display: they must work in a terminal without one, as any program's do.
void AnswerHelpOrVersionWithoutDisplay(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    NameProgram();
    QCommandLineParser parser;
    DescribeProgram(parser);
    // Options meant for the toolkit (-platform ...) are not known here: they are left to
    // the second, full reading.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        parser.showHelp(0);  // ends the program
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();  // ends the program
    }
}

}  // namespace

int main(int argc, char** argv) {
    AnswerHelpOrVersionWithoutDisplay(argc, argv);

    selvano::EndUnlessDisplayCanOpen(argc, argv);
    QApplication application(argc, argv);
    selvano::DisplayOpened();
    NameProgram();
    // The desktop entry's name: on Wayland the window's app id, which ties the window to
    // the entry's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.selvano.decoder"));
    QCommandLineParser parser;
    DescribeProgram(parser);
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        parser.showHelp(2);
    }

    selvano::AppState state;
    selvano::QtMessageBoxes messageBoxes;
    selvano::QtFileDialogs fileDialogs;
    // The user's own settings of this program, found by the names above.
    QSettings settings;
    selvano::Form1 form(state, messageBoxes, fileDialogs, settings);
    form.show();
    if (!files.isEmpty()) {
        form.OpenBeaconLog(files.first());
    }
    return QApplication::exec();
}
