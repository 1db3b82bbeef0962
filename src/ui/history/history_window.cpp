/*
 * Hosts a channel chooser, a status line, an export button and a HistoryView, and drives a
 * HistoryReader on a worker thread. Each channel read gets a new request number. Replies carry
 * that number back, and any that does not match readingRequest_ or shownRequest_ is dropped, so an
 * older, slower read cannot overwrite a newer one. Hovering in the view asks the reader for a
 * point's frame, tagged with shownRequest_, and the answer is passed to the view. Export opens its
 * own FrameStore on first use and writes the view's chosen range.
 */
#include "ui/history/history_window.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "archive/archive_file.h"
#include "decoder/frame_format.h"
#include "ui/history/history_export.h"
#include "ui/history/history_reader.h"
#include "ui/history/history_view.h"
#include "ui/history/time_ticks.h"
#include "ui/window/file_dialogs.h"
#include "ui/window/message_boxes.h"

namespace selvano {

HistoryWindow::HistoryWindow(std::filesystem::path archive, FileDialogs& fileDialogs,
                             MessageBoxes& messageBoxes, QWidget* parent)
    : QWidget(parent, Qt::Window),
      archive_(std::move(archive)),
      fileDialogs_(fileDialogs),
      messageBoxes_(messageBoxes),
      channels_(new QComboBox(this)),
      status_(new QLabel(this)),
      export_(new QPushButton(tr("Export range as CSV..."), this)),
      view_(new HistoryView(this)) {
    // Registers HistoryRead and HistoryFrame with Qt's metatype system, which signals queued
    // across threads need.
    qRegisterMetaType<HistoryRead>();
    qRegisterMetaType<HistoryFrame>();
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(tr("History of received frames"));
    channels_->setObjectName(QStringLiteral("HistoryChannel"));
    status_->setObjectName(QStringLiteral("HistoryStatus"));
    export_->setObjectName(QStringLiteral("HistoryExport"));
    // One entry per kFrameFields element, in order, so a combo index is also a channel index into
    // kFrameFields.
    for (const FrameField& field : kFrameFields) {
        channels_->addItem(
            QString::fromUtf8(field.name.data(), static_cast<qsizetype>(field.name.size())));
    }
    // Set before the signal is connected below, so no read starts here. The first read starts when
    // ShowChannel runs, through Reload or a later choice.
    channels_->setCurrentIndex(kChannelTemperature);
    auto* bar = new QHBoxLayout;
    bar->addWidget(channels_);
    bar->addWidget(status_, 1);
    bar->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    view_->setToolTip(QString());
    status_->setText(
        tr("Wheel or +/- zoom, drag or arrows pan, Shift+drag selects, Home shows all"));
    resize(900, 480);

    connect(channels_, &QComboBox::currentIndexChanged, this, &HistoryWindow::ShowChannel);
    connect(export_, &QPushButton::clicked, this, &HistoryWindow::ExportRange);
    connect(view_, &HistoryView::FrameWanted, this, &HistoryWindow::AskFrame);

    // The reader is given the archive path, and its three signals are routed to the handlers
    // below.
    reader_ = std::make_unique<WorkerThread<HistoryReader>>(archive_);
    reader_->Connect(
        &HistoryReader::Reading, this,
        [this](std::uint64_t request, std::uint64_t frames) { ShowReading(request, frames); });
    reader_->Connect(&HistoryReader::ChannelRead, this,
                     [this](const HistoryRead& read) { ShowRead(read); });
    reader_->Connect(&HistoryReader::FrameRead, this,
                     [this](const HistoryFrame& frame) { ShowFrame(frame); });
}

// Defined here, where the forward-declared reader types are complete, as the unique_ptr
// destructors need.
HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::Reload() {
    ShowChannel(channels_->currentIndex());
}

void HistoryWindow::ShowChannel(int channel) {
    // A read still under way is superseded: its answer is dropped when it comes.
    readingRequest_ = ++lastRequest_;
    status_->setText(tr("Reading the archive..."));
    reader_->Call([request = readingRequest_, channel](HistoryReader& reader) {
        reader.ReadChannel(request, channel);
    });
}

void HistoryWindow::ShowReading(std::uint64_t request, std::uint64_t frames) {
    // Progress from a superseded read is ignored.
    if (request == readingRequest_) {
        status_->setText(tr("Reading %1 frame(s) of the archive...").arg(frames));
    }
}

void HistoryWindow::ShowRead(const HistoryRead& read) {
    if (read.request != readingRequest_) {
        return;
    }
    // Clearing the request makes Reading() false for either outcome.
    readingRequest_ = 0;
    if (!read.failure.isEmpty() || read.points == nullptr) {
        status_->setText(tr("The archive cannot be read: %1").arg(read.failure));
        // On failure the view is emptied, and shownRequest_ moves on, so frame answers for the old
        // points are dropped.
        shownRequest_ = read.request;
        view_->SetPoints({}, QString(), QString());
        return;
    }
    const FrameField& field = kFrameFields[static_cast<std::size_t>(read.channel)];
    // The points are moved out of the read into the view, so read.points is left holding a
    // moved-from series.
    HistoryPoints& points = *read.points;
    const std::size_t count = points.size();
    status_->setText(count == 0 ? tr("The archive holds no frames yet")
                                : tr("%1 frame(s) from %2 to %3")
                                      .arg(count)
                                      .arg(UtcText(points.receivedMs.front()),
                                           UtcText(points.receivedMs.back())));
    shownRequest_ = read.request;
    shownChannel_ = read.channel;
    view_->SetPoints(
        std::move(points),
        QString::fromUtf8(field.name.data(), static_cast<qsizetype>(field.name.size())),
        QString::fromUtf8(field.unit.data(), static_cast<qsizetype>(field.unit.size())));
}

// The call carries copies of the station, time, value, channel and shown request, not a reference
// to the view's points, which this thread may replace meanwhile.
void HistoryWindow::AskFrame(std::size_t point) {
    const HistoryPoints& points = view_->Points();
    if (point >= points.size()) {
        return;
    }
    reader_->Call([request = shownRequest_, point, station = points.StationOf(point),
                   ms = points.receivedMs[point], channel = shownChannel_,
                   value = points.values[point]](HistoryReader& reader) {
        reader.ReadFrame(request, point, station, ms, channel, value);
    });
}

void HistoryWindow::ShowFrame(const HistoryFrame& frame) {
    if (frame.request != shownRequest_) {
        return;  // the view shows another read now
    }
    // A frame that was read shows as its line and then its sources on the next line; a failure
    // shows as its message.
    view_->ShowFrameOf(frame.point, frame.failure.isEmpty()
                                        ? frame.line + QLatin1Char('\n') + frame.sources
                                        : tr("The frame cannot be read: %1").arg(frame.failure));
}

void HistoryWindow::ExportRange() {
    // Opened once and kept for later exports. If opening fails, store_ stays null, so the next
    // export tries again.
    if (store_ == nullptr) {
        auto opened = OpenArchive(archive_);
        if (!opened) {
            messageBoxes_.Warning(
                this, tr("Export range"),
                tr("The archive cannot be read: %1").arg(QString::fromStdString(opened.error())));
            return;
        }
        store_ = std::move(*opened);
    }
    const auto [from, to] = view_->ChosenRange();
    const QString path = fileDialogs_.SaveFileName(
        this, tr("Export range as CSV"), QDir::home().filePath(QStringLiteral("history.csv")),
        tr("CSV files (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    // The chosen range is in fractional milliseconds. Rounding inward keeps the export within it,
    // so 1000.4 to 2000.6 exports 1001 through 2000.
    const auto written = ExportHistoryCsv(*store_, static_cast<std::int64_t>(std::ceil(from)),
                                          static_cast<std::int64_t>(std::floor(to)), path);
    if (!written) {
        messageBoxes_.Warning(
            this, tr("Export range"),
            tr("The range could not be written to %1: %2").arg(path, written.error()));
        return;
    }
    status_->setText(tr("%1 frame(s) from %2 to %3 written to %4")
                         .arg(*written)
                         .arg(UtcText(static_cast<std::int64_t>(std::ceil(from))),
                              UtcText(static_cast<std::int64_t>(std::floor(to))), path));
}

}  // namespace selvano
