/*
 * Runs a private pulseaudio process for the tests and drives it with pactl and pacat. The
 * constructor writes a startup script into the temporary folder, points the server's home, config,
 * state and runtime paths at that folder, and starts it. It then exports PULSE_SERVER so that this
 * process and its children reach the server, and polls pactl until the server answers. Play and
 * RemoveSink act on the running server, and the destructor stops the player before the server,
 * killing either one if it does not end in time.
 */
#include "pulse_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace selvano {

namespace {

// Bounds the server's start, the wait for it to answer, each pactl call, the player's start and
// the graceful stop in the destructor.
constexpr int kStartMs = 10000;

}  // namespace

PulseServer::PulseServer() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    // A non-empty failure_ makes Running() false; no process has been started at this point.
    if (program.isEmpty()) {
        failure_ = QStringLiteral("pulseaudio is not installed");
        return;
    }
    // The unix socket lives in the scratch folder, so it cannot collide with a session's own
    // server.
    const QString socket = folder_.filePath(QStringLiteral("native"));
    QFile script(folder_.filePath(QStringLiteral("server.pa")));
    if (!script.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("cannot write the server's script");
        return;
    }
    // Anonymous access on the private socket, a mono 22050 Hz null sink, its monitor remapped as a
    // source of its own, and a silent null source made the default.
    script.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 "
                                "socket=%1\n"
                                "load-module module-null-sink sink_name=%2 rate=22050 "
                                "channels=1\n"
                                "load-module module-remap-source master=%2.monitor "
                                "source_name=%3\n"
                                // A second input, the default: when the beacon's input
                                // goes, the server moves its listeners here, as it does
                                // with a real sound card unplugged beside another.
                                "load-module module-null-source source_name=other_input "
                                "rate=22050 channels=1\n"
                                "set-default-source other_input\n")
                     .arg(socket, QLatin1String(kSinkName), QLatin1String(kInputName))
                     .toUtf8());
    script.close();

    // Everything the server keeps goes to the scratch folder: no user's session is touched.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                             "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"}) {
        environment.insert(QLatin1String(name), folder_.path());
    }
    environment.remove(QStringLiteral("PULSE_SERVER"));
    server_.setProcessEnvironment(environment);
    // Merging stderr into stdout lets readAll() below collect the server's error text for
    // failure_.
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default startup script, so only the modules in the written script, loaded with
    // -F, are present; the server stays in the foreground and never exits when idle.
    server_.start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--system=no"),
                            QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-exit"),
                            QStringLiteral("-F"), script.fileName()});
    if (!server_.waitForStarted(kStartMs)) {
        failure_ = QStringLiteral("pulseaudio did not start: ") + server_.errorString();
        return;
    }
    // Set only once the server has started; pactl calls made from here on inherit it and connect
    // to the private socket.
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    // Waits until the server answers (it has no way to say it is ready).
    const QDeadlineTimer deadline(kStartMs);
    // pactl info succeeds only once the server accepts clients, so it serves as the readiness
    // check.
    while (!Control({QStringLiteral("info")})) {
        // Gives up when the server has exited or the deadline has passed, killing it and keeping
        // its merged output as the reason.
        if (server_.state() != QProcess::Running || deadline.hasExpired()) {
            server_.kill();
            server_.waitForFinished();
            failure_ = QStringLiteral("pulseaudio did not start: ") +
                       QString::fromLocal8Bit(server_.readAll()).trimmed();
            return;
        }
        // Acts as a pause of up to 100 ms between polls; it returns early if the server writes
        // output.
        server_.waitForReadyRead(100);
    }
}

PulseServer::~PulseServer() {
    // The player feeds the server, so it is stopped first.
    if (player_.state() != QProcess::NotRunning) {
        player_.kill();
        player_.waitForFinished();
    }
    if (server_.state() != QProcess::NotRunning) {
        // Asks the server to quit and kills it only if it is still running after kStartMs.
        server_.terminate();
        if (!server_.waitForFinished(kStartMs)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
}

// Runs pactl to completion and reports success only for a normal exit with code 0; on a timeout
// the process is killed and output is left untouched.
bool PulseServer::Control(const QStringList& arguments, QString* output) {
    QProcess control;
    control.start(QStringLiteral("pactl"), arguments);
    if (!control.waitForFinished(kStartMs)) {
        control.kill();
        control.waitForFinished();
        return false;
    }
    // Standard output is handed back even when pactl exits with an error.
    if (output != nullptr) {
        *output = QString::fromLocal8Bit(control.readAllStandardOutput());
    }
    return control.exitStatus() == QProcess::NormalExit && control.exitCode() == 0;
}

QProcess* PulseServer::Play(const QString& rawFile, int rate) {
    // Plays signed 16-bit little-endian mono samples at the given rate into the beacon sink, with
    // a 400 ms latency buffer.
    player_.start(QStringLiteral("pacat"),
                  {QStringLiteral("--playback"), QStringLiteral("--device=%1").arg(kSinkName),
                   QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=1"),
                   QStringLiteral("--latency-msec=400"), rawFile});
    player_.waitForStarted(kStartMs);
    // The returned process is a member of this object and lives as long as it does.
    return &player_;
}

bool PulseServer::RemoveSink() {
    // The beacon's sink and its monitor's input only; the other input stays.
    QString modules;
    // Each line of the short module list is tab-separated: the module index, its name, then its
    // arguments.
    if (!Control({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")},
                 &modules)) {
        return false;
    }
    bool removed = false;
    for (const QString& line : modules.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        // The trailing space after the sink name keeps the match from also catching a longer name
        // that starts with it; the default null source matches neither pattern, so it stays.
        if (fields.size() > 2 &&
            (fields[2].contains(QStringLiteral("sink_name=%1 ").arg(QLatin1String(kSinkName))) ||
             fields[2].contains(QStringLiteral("source_name=%1").arg(QLatin1String(kInputName))))) {
            // Control runs before the || test, so every matching module is unloaded even after an
            // earlier one succeeded; the result is true if any unload worked.
            removed = Control({QStringLiteral("unload-module"), fields[0]}) || removed;
        }
    }
    return removed;
}

}  // namespace selvano
