// A PulseAudio server of the test's own, in a scratch folder, with a null sink: what is
// played into the sink can be recorded from its monitor, with no sound card. A second,
// silent input is the server's default. The monitor is
// offered again as an input of its own, as Qt lists no monitors among the sound inputs.
// Clients of this process reach the server through PULSE_SERVER.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace selvano {

class PulseServer {
  public:
    static constexpr const char* kSinkName = "beacon";
    static constexpr const char* kInputName = "beacon_input";  // the sink's monitor

    // Starts the server and waits until it answers; Failure() tells why when it did not.
    PulseServer();
    ~PulseServer();

    bool Running() const { return failure_.isEmpty(); }
    const QString& Failure() const { return failure_; }

    // Plays raw mono 16-bit samples at rate into the sink; the process ends when they have
    // been played. The player keeps a generous buffer: on a busy machine a short one runs
    // dry, and the sink fills the gap with silence that breaks the keying.
    QProcess* Play(const QString& rawFile, int rate);
    // Takes the sink away, as a sound card that is unplugged.
    bool RemoveSink();

  private:
    bool Control(const QStringList& arguments, QString* output = nullptr);

    QTemporaryDir folder_;
    QProcess server_;
    QProcess player_;
    QString failure_;
};

}  // namespace selvano
