#include "ui/history/history_window.h"

#include <QApplication>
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
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(tr("History of received frames"));
    channels_->setObjectName(QStringLiteral("HistoryChannel"));
    status_->setObjectName(QStringLiteral("HistoryStatus"));
    export_->setObjectName(QStringLiteral("HistoryExport"));
    for (const FrameField& field : kFrameFields) {
        channels_->addItem(
            QString::fromUtf8(field.name.data(), static_cast<qsizetype>(field.name.size())));
    }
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
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::Reload() {
    ShowChannel(channels_->currentIndex());
}

void HistoryWindow::ShowChannel(int channel) {
    if (store_ == nullptr) {
        auto opened = OpenArchive(archive_);
        if (!opened) {
            status_->setText(
                tr("The archive cannot be read: %1").arg(QString::fromStdString(opened.error())));
            view_->SetPoints({}, QString(), QString());
            return;
        }
        store_ = std::move(*opened);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto points = ReadHistoryPoints(*store_, {}, channel);
    QApplication::restoreOverrideCursor();
    if (!points) {
        status_->setText(
            tr("The archive cannot be read: %1").arg(QString::fromStdString(points.error())));
        return;
    }
    const FrameField& field = kFrameFields[static_cast<std::size_t>(channel)];
    const std::size_t count = points->size();
    status_->setText(count == 0 ? tr("The archive holds no frames yet")
                                : tr("%1 frame(s) from %2 to %3")
                                      .arg(count)
                                      .arg(UtcText(points->receivedMs.front()),
                                           UtcText(points->receivedMs.back())));
    view_->SetPoints(
        std::move(*points),
        QString::fromUtf8(field.name.data(), static_cast<qsizetype>(field.name.size())),
        QString::fromUtf8(field.unit.data(), static_cast<qsizetype>(field.unit.size())));
}

void HistoryWindow::ExportRange() {
    if (store_ == nullptr) {
        messageBoxes_.Warning(this, tr("Export range"), status_->text());
        return;
    }
    const auto [from, to] = view_->ChosenRange();
    const QString path = fileDialogs_.SaveFileName(
        this, tr("Export range as CSV"), QDir::home().filePath(QStringLiteral("history.csv")),
        tr("CSV files (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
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
