// The worker of live listening, in a thread of its own (ui/worker/worker_thread.h): it opens
// the sound card's input there and hears every block it records. Decoded lines, and the
// level and spectrum the strip shows, are its signals.
#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

#include "listen/live_hearing.h"
#include "ui/worker/worker_thread.h"

class QAudioSource;
class QIODevice;
class QTimer;

namespace selvano {

class SoundCardListener : public QObject {
    Q_OBJECT

  public:
    // expectedHeader: the frame header heard on earlier passes, or empty.
    SoundCardListener(const CancelFlag& cancelled, const QAudioDevice& device,
                      QString expectedHeader);
    ~SoundCardListener() override;

    // Opens the input and starts hearing it.
    void Start();

  signals:
    void Heard(const std::vector<selvano::HeardLine>& lines);
    // The level in dB of full scale, a spectrum row and the tone followed (0 before it is
    // found), about fifteen times a second.
    void Viewed(double levelDb, const selvano::SpectrumRow& row, double toneHz);
    // The input stopped by itself: why, in words for the status line.
    void Stopped(const QString& reason);
    // Samples that were not sound came from the input (see SampleNotice): said once.
    void SamplesNoticed(const QString& notice);
    // The frame header, once frames of the pass have taught or confirmed it.
    void HeaderLearned(const QString& header);

  private:
    void Read();
    void SendView();
    void StoppedBecause(const QString& reason);

    QAudioDevice device_;
    QAudioSource* source_ = nullptr;  // children, made in the worker's thread
    QIODevice* input_ = nullptr;
    QTimer* viewTimer_ = nullptr;
    QString expectedHeader_;
    std::optional<LiveHearing> hearing_;
    bool headerTold_ = false;
    std::chrono::steady_clock::time_point lastDelivery_;
    bool stopped_ = false;
};

}  // namespace selvano

Q_DECLARE_METATYPE(std::vector<selvano::HeardLine>)
Q_DECLARE_METATYPE(selvano::SpectrumRow)
