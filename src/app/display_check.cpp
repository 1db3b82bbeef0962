#include "app/display_check.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace selvano {

namespace {

// A context's texts are the toolkit's literals, which outlive the program's start.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// Only touched on the main thread while the toolkit starts, before any other thread runs.
std::vector<HeldMessage>& Held() {
    static std::vector<HeldMessage> held;
    return held;
}
QtMessageHandler& Previous() {
    static QtMessageHandler previous = nullptr;
    return previous;
}

[[noreturn]] void EndWithoutDisplay(const QString& reason) {
    const QString firstLine = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QByteArray why = firstLine.isEmpty() ? QByteArray() : " (" + firstLine.toUtf8() + ")";
    std::fprintf(stderr,
                 "selvano-decoder: the decoder window needs a display%s; selvano-cli decodes "
                 "logs and recordings without one (see selvano-cli --help)\n",
                 why.constData());
    std::fflush(stderr);
    std::_Exit(1);
}

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // The first complaint names the cause ("could not connect to display :0"); the
        // fatal one only says that no platform plugin started.
        EndWithoutDisplay(Held().empty() ? text : Held().front().text);
    }
    Held().push_back({type, context.file, context.line, context.function, context.category, text});
}

bool Named(const char* variable) {
    return !qEnvironmentVariableIsEmpty(variable);
}

// Whether the command line chooses the toolkit's platform itself ("-platform offscreen").
bool PlatformChosen(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform" ||
            argument.startsWith("-platform=") || argument.startsWith("--platform=")) {
            return true;
        }
    }
    return false;
}

}  // namespace

void EndUnlessDisplayCanOpen(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!Named("DISPLAY") && !Named("WAYLAND_DISPLAY") && !Named("QT_QPA_PLATFORM") &&
        !PlatformChosen(argc, argv)) {
        EndWithoutDisplay(QString());
    }
#else
    (void)argc;
    (void)argv;
#endif
    Previous() = qInstallMessageHandler(HoldWhileStarting);
}

void DisplayOpened() {
    qInstallMessageHandler(Previous());
    for (const HeldMessage& message : std::exchange(Held(), {})) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category);
        qt_message_output(message.type, context, message.text);
    }
}

}  // namespace selvano
