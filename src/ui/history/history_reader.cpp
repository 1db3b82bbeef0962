/*
 * Opens the archive lazily at the first read and keeps it open for later reads. Each read answers
 * through a signal that carries the caller's request number, so the receiver can match replies to
 * requests. A failure travels in the same signal's failure text, not in a signal of its own.
 * ReadChannel emits Reading with the frame count when the store gives one, and then ChannelRead.
 */
#include "ui/history/history_reader.h"

#include <QStringList>

#include "archive/archive_file.h"
#include "archive/channel_series.h"

namespace selvano {

HistoryReader::HistoryReader(const CancelFlag& /*closing*/, std::filesystem::path archive)
    : archive_(std::move(archive)) {}

HistoryReader::~HistoryReader() = default;

FrameStore* HistoryReader::Store(QString& failure) {
    if (store_ == nullptr) {
        // A file that cannot be opened now (damaged, of a newer program) is asked again at
        // the next read: the operator may have put it right meanwhile.
        auto opened = OpenArchive(archive_);
        if (!opened) {
            failure = QString::fromStdString(opened.error());
            return nullptr;
        }
        store_ = std::move(*opened);
    }
    return store_.get();
}

void HistoryReader::ReadChannel(std::uint64_t request, int channel) {
    // ChannelRead is always emitted; points stays null and failure is set when the archive could
    // not be opened or read.
    HistoryRead read{request, channel, nullptr, QString()};
    FrameStore* store = Store(read.failure);
    if (store != nullptr) {
        if (const auto count = store->FrameCount()) {
            emit Reading(request, *count);
        }
        if (auto points = ReadHistoryPoints(*store, {}, channel)) {
            read.points = std::make_shared<HistoryPoints>(std::move(*points));
        } else {
            read.failure = QString::fromStdString(points.error());
        }
    }
    emit ChannelRead(read);
}

void HistoryReader::ReadFrame(std::uint64_t request, std::size_t point,
                              const SeriesStation& station, std::int64_t receivedMs, int channel,
                              double value) {
    HistoryFrame shown{request, point, QString(), QString(), QString()};
    FrameStore* store = Store(shown.failure);
    if (store != nullptr) {
        const auto frame = ReadFrameOf(*store, station, receivedMs, channel, value);
        if (!frame) {
            shown.failure = QString::fromStdString(frame.error());
        } else if (!*frame) {
            shown.failure = tr("the frame is no longer in the archive");
        } else {
            shown.line = QString::fromStdString((*frame)->line);
            QStringList sources;
            // Each source becomes one "kind: name" line, and the lines are joined with newlines
            // below.
            for (const FrameSource& source : (*frame)->sources) {
                const std::string_view kind = SourceKindName(source.kind);
                sources << QStringLiteral("%1: %2").arg(
                    QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size())),
                    QString::fromStdString(source.name));
            }
            shown.sources = sources.join(QLatin1Char('\n'));
        }
    }
    emit FrameRead(shown);
}

}  // namespace selvano
