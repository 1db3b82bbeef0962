// selvano-decoder [FILE]: the decoder window, opened on a beacon log when one is named.
#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>

#include "ui/app_state.h"
#include "ui/file_dialogs.h"
#include "ui/form1.h"
#include "ui/message_boxes.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("selvano"));
    QApplication::setApplicationName(QStringLiteral("selvano-decoder"));
    QApplication::setApplicationVersion(QStringLiteral(SELVANO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("SELVANO-II CW telemetry decoder"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Beacon log to open in the input box."),
                                 QStringLiteral("[FILE]"));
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
