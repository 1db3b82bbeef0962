/*
 * Starts the converter as a separate process for each bitmap and turns the way it ends into one
 * ConversionOutcome for the caller's callback. Each process is a child of processes_. One that
 * ended or never started deletes itself later, and one still running when the object goes is
 * waited for, then deleted along with processes_.
 */
#include "export/qt/png_conversions.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "export/converter_command.h"
#include "export/screenshot_name.h"

namespace selvano {

namespace {

// How long closing the program waits for each conversion still running.
constexpr int kShutdownWaitMs = 10000;

QStringList ToQStringList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
        list << QString::fromStdString(text);
    }
    return list;
}

}  // namespace

PngConversions::~PngConversions() {
    // Disconnecting first means done is never called during shutdown. Each process is waited for
    // up to kShutdownWaitMs in turn, so two running ones can hold up the close for twenty seconds.
    for (QProcess* process : processes_.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect();
        process->waitForFinished(kShutdownWaitMs);
    }
}

void PngConversions::Start(const QString& converterPath, const QString& bitmapPath,
                           std::function<void(ConversionOutcome)> done) {
    const QString pngPath = QString::fromStdString(PngNameFor(bitmapPath.toStdString()));
    auto* process = new QProcess(&processes_);
    // The converter's own messages go where this program's go; nothing piles up unread.
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) {
                             return;  // a crash still ends in finished()
                         }
                         // Cutting every connection before deleteLater is what keeps the outcome
                         // reported only once.
                         process->disconnect();
                         process->deleteLater();
                         done(ConversionOutcome::NotStarted);
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, done, pngPath](int exitCode, QProcess::ExitStatus status) {
                         process->disconnect();
                         process->deleteLater();
                         // A zero exit alone is not enough: the PNG named after the bitmap must
                         // also exist, or the outcome is Failed.
                         const bool converted = status == QProcess::NormalExit && exitCode == 0 &&
                                                QFileInfo::exists(pngPath);
                         done(converted ? ConversionOutcome::Converted : ConversionOutcome::Failed);
                     });

    process->start(converterPath, ToQStringList(ConverterArguments(bitmapPath.toStdString())));
}

}  // namespace selvano
