// The worker of live listening: lives in its own thread, where it opens the sound card's
// input and hears every block it records. Decoded lines, and the level and spectrum the
// strip shows, go to the window's thread through the handlers, which run there.
#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "listen/live_hearing.h"

class QAudioSource;
class QIODevice;
class QTimer;

namespace selvano {

struct ListenerHandlers {
    QObject* context = nullptr;  // the handlers run in its thread, after it is gone never
    std::function<void(std::vector<HeardLine>)> lines;
    // The level in dB of full scale, a spectrum row and the tone followed (0 before it is
    // found), about fifteen times a second.
    std::function<void(double level_db, SpectrumRow row, double tone_hz)> view;
    // The input stopped by itself: why, in words for the status line.
    std::function<void(QString reason)> stopped;
    // The frame header, once frames of the pass have taught or confirmed it.
    std::function<void(QString header)> headerLearned;
};

class SoundCardListener : public QObject {
    Q_OBJECT

  public:
    // expectedHeader: the frame header heard on earlier passes, or empty.
    SoundCardListener(const QAudioDevice& device, ListenerHandlers handlers,
                      QString expectedHeader);
    ~SoundCardListener() override;

    // In the worker's thread: opens the input and starts hearing it.
    void Start();

  private:
    void Read();
    void SendView();
    void StoppedBecause(const QString& reason);
    template <typename F>
    void Post(F&& call);

    QAudioDevice device_;
    ListenerHandlers handlers_;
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
