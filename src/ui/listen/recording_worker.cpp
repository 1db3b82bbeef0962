/*
 * Hears one recording through HearRecording on the worker's thread, collecting every heard line
 * into one RecordingHeard. That result is emitted once through Heard whether opening failed, the
 * job was cancelled or the file was read to its end. Progress goes out separately, in thousandths.
 */
#include "ui/listen/recording_worker.h"

#include <iterator>

#include "audio/recording_reader.h"

namespace selvano {

namespace {

constexpr int kPermille = 1000;

}  // namespace

void RecordingWorker::Hear(const std::string& path) {
    RecordingHeard heard;
    RecordingOpening opening = OpenRecording(path);
    if (!opening) {
        heard.result = {HearingEnd::Failed, opening.error(), {}};
        emit Heard(heard);
        return;
    }
    heard.start = (*opening)->StartTime();
    // Starts at -1 so the first report, even 0, is always sent.
    int shown = -1;
    const auto take = [&](std::vector<ReceivedLine>&& lines) {
        heard.lines.insert(heard.lines.end(), std::make_move_iterator(lines.begin()),
                           std::make_move_iterator(lines.end()));
    };
    // The share is truncated, so 0.4567 gives 456, and a repeat of the same value sends nothing.
    const auto progress = [&](double share) {
        // Only a change goes across, so the window's thread is not flooded.
        if (const int permille = static_cast<int>(share * kPermille); permille != shown) {
            shown = permille;
            emit Progressed(permille);
        }
    };
    heard.result = HearRecording(
        **opening, take, {.cancelled = [this] { return cancelled_.load(); }, .progress = progress});
    emit Heard(heard);
}

}  // namespace selvano
