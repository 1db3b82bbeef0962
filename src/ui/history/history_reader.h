// The history window's reader of the archive: lives in a thread of its own
// (ui/worker/worker_thread.h), so that reading a million frames never freezes the window.
// It reads one channel at a time, and the one frame the mouse rests on.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "archive/frame_store.h"
#include "ui/history/history_points.h"
#include "ui/worker/worker_thread.h"

namespace selvano {

// A channel read, or why it could not be.
struct HistoryRead {
    std::uint64_t request = 0;
    int channel = 0;
    // Shared, not copied, on its way between the threads; the window alone takes it then.
    std::shared_ptr<HistoryPoints> points;
    QString failure;  // empty when read
};

// The frame behind a point, as the hover shows it, or why it could not be read.
struct HistoryFrame {
    std::uint64_t request = 0;
    std::size_t point = 0;
    QString line;
    QString sources;  // one line each
    QString failure;  // empty when read
};

class HistoryReader : public QObject {
    Q_OBJECT

  public:
    HistoryReader(const CancelFlag& closing, std::filesystem::path archive);
    ~HistoryReader() override;

    void ReadChannel(std::uint64_t request, int channel);
    void ReadFrame(std::uint64_t request, std::size_t point, const SeriesStation& station,
                   std::int64_t receivedMs, int channel, double value);

  signals:
    // A channel's read began: frames is how many the archive holds.
    void Reading(std::uint64_t request, std::uint64_t frames);
    void ChannelRead(const selvano::HistoryRead& read);
    void FrameRead(const selvano::HistoryFrame& frame);

  private:
    // The archive, opened at the first read; nothing, with why, when it cannot be.
    FrameStore* Store(QString& failure);

    std::filesystem::path archive_;
    std::unique_ptr<FrameStore> store_;
};

}  // namespace selvano

Q_DECLARE_METATYPE(selvano::HistoryRead)
Q_DECLARE_METATYPE(selvano::HistoryFrame)
