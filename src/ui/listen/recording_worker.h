// The worker that hears a recording, in a thread of its own (ui/worker/worker_thread.h): it
// reads the recording through the receiver block by block and reports its progress and,
// at the end, everything it heard.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "audio/recording_start_time.h"
#include "listen/recording_hearing.h"
#include "receiver/receiver.h"
#include "ui/worker/worker_thread.h"

namespace selvano {

// What hearing a recording gave.
struct RecordingHeard {
    HearingResult result;
    std::vector<ReceivedLine> lines;
    std::optional<RecordingTime> start;  // from the recording's metadata
};

class RecordingWorker : public QObject {
    Q_OBJECT

  public:
    explicit RecordingWorker(const CancelFlag& cancelled) : cancelled_(cancelled) {}

    // Hears the recording at path (in the file system's encoding) to its end, or until the
    // job is cancelled; then Heard.
    void Hear(const std::string& path);

  signals:
    // The share of the recording read, in thousandths; only when it changes.
    void Progressed(int permille);
    void Heard(const selvano::RecordingHeard& heard);

  private:
    const CancelFlag& cancelled_;
};

}  // namespace selvano

Q_DECLARE_METATYPE(selvano::RecordingHeard)
