/*
 * Reads a sound input through QAudioSource in the listener's thread and feeds the raw bytes to
 * hearing_, passing on what it yields as signals. Start picks a format, builds hearing_ for it and
 * opens the source. Read then runs on every readyRead, and a timer calls SendView about fifteen
 * times a second, both for the strip and to notice a silent input. Every way of ending goes
 * through StoppedBecause, which emits Stopped at most once; stopped_ then keeps Read and the state
 * handler from acting.
 */
#include "ui/listen/sound_card_listener.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QTimer>

#include <chrono>
#include <span>
#include <utility>

namespace selvano {

namespace {

// Plenty for a CW tone up to 3000 Hz, and cheap to decimate.
constexpr int kPreferredRate = 22050;
// What the sound card holds before handing it over: short, as a frame must reach the
// window soon after it ends.
constexpr double kBufferSeconds = 0.05;
// 66 ms between views gives about fifteen views a second.
constexpr std::chrono::milliseconds kViewInterval{66};
// An input that delivers nothing for this long is gone, whether or not the sound system
// says so (some tell a vanished input only by going quiet).
constexpr std::chrono::seconds kSilentInput{3};

// Any sample format other than these four gives nullopt, which Start reports as unreadable.
std::optional<SampleKind> KindOf(QAudioFormat::SampleFormat format) {
    switch (format) {
        case QAudioFormat::UInt8:
            return SampleKind::UInt8;
        case QAudioFormat::Int16:
            return SampleKind::Int16;
        case QAudioFormat::Int32:
            return SampleKind::Int32;
        case QAudioFormat::Float:
            return SampleKind::Float;
        default:
            return std::nullopt;
    }
}

// NoError falls through to the general "it stopped", which is what a stop without an error is
// reported as.
QString ErrorText(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return SoundCardListener::tr("it cannot be opened");
        case QAudio::IOError:
            return SoundCardListener::tr("it cannot be read any more");
        case QAudio::UnderrunError:
            return SoundCardListener::tr("it delivers no more samples");
        case QAudio::FatalError:
            return SoundCardListener::tr("it failed");
        case QAudio::NoError:
            break;
    }
    return SoundCardListener::tr("it stopped");
}

}  // namespace

SoundCardListener::SoundCardListener(const CancelFlag&, const QAudioDevice& device,
                                     QString expectedHeader)
    : device_(device), expectedHeader_(std::move(expectedHeader)) {}

SoundCardListener::~SoundCardListener() {
    if (source_ != nullptr) {
        // stopped_ is set before stop() so that the StoppedState it causes is not reported through
        // Stopped.
        stopped_ = true;
        source_->stop();
    }
}

void SoundCardListener::Start() {
    QAudioFormat format;
    format.setSampleRate(kPreferredRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // 22050 Hz mono 16-bit is asked for first. If the device cannot do that, its own preferred
    // format is taken, and hearing_ is built for whatever rate, channels and kind that has.
    if (!device_.isFormatSupported(format)) {
        format = device_.preferredFormat();
    }
    const std::optional<SampleKind> kind = KindOf(format.sampleFormat());
    // These checks come before hearing_ is built, so it never gets an unknown kind or a zero rate
    // or channel count.
    if (!kind || format.sampleRate() <= 0 || format.channelCount() <= 0) {
        StoppedBecause(tr("its sample format is not one this program reads"));
        return;
    }
    hearing_.emplace(format.sampleRate(), SampleLayout{*kind, format.channelCount()},
                     expectedHeader_.toStdString());

    source_ = new QAudioSource(device_, format, this);
    // The buffer holds 0.05 s: at 22050 Hz mono Int16 that is about 1100 frames, some 2200 bytes.
    source_->setBufferSize(
        static_cast<qsizetype>(format.bytesForDuration(static_cast<qint64>(kBufferSeconds * 1e6))));
    connect(source_, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        // A StoppedState that this class did not ask for means the device ended on its own, and it
        // is reported with Qt's error.
        if (state == QAudio::StoppedState && !stopped_) {
            StoppedBecause(ErrorText(source_->error()));
        }
    });
    input_ = source_->start();
    // A failed start that still reports NoError is described as an open error.
    if (input_ == nullptr || source_->error() != QAudio::NoError) {
        StoppedBecause(
            ErrorText(source_->error() == QAudio::NoError ? QAudio::OpenError : source_->error()));
        return;
    }
    connect(input_, &QIODevice::readyRead, this, &SoundCardListener::Read);
    // The silence clock starts here, so the 3 s count from the start rather than from an unset
    // time.
    lastDelivery_ = std::chrono::steady_clock::now();
    viewTimer_ = new QTimer(this);
    viewTimer_->setInterval(kViewInterval);
    connect(viewTimer_, &QTimer::timeout, this, &SoundCardListener::SendView);
    viewTimer_->start();
}

void SoundCardListener::Read() {
    const QByteArray bytes = input_->readAll();
    if (bytes.isEmpty() || stopped_) {
        return;
    }
    lastDelivery_ = std::chrono::steady_clock::now();
    // Wall-clock time in milliseconds dates the block for the receiver, while the steady clock
    // above serves only the silence check.
    const auto now =
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    hearing_->Hear(
        std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
        ReceptionTime(now.time_since_epoch()));
    if (const std::string notice = hearing_->TakeSampleNotice(); !notice.empty()) {
        emit SamplesNoticed(QString::fromStdString(notice));
    }
    if (const std::vector<HeardLine> lines = hearing_->TakeLines(); !lines.empty()) {
        emit Heard(lines);
    }
    // The learned header is sent at most once per listener.
    if (!headerTold_) {
        if (const std::string header = hearing_->LearnedHeader(); !header.empty()) {
            headerTold_ = true;
            emit HeaderLearned(QString::fromStdString(header));
        }
    }
}

void SoundCardListener::SendView() {
    // A source that goes quiet without changing state is caught only here, more than 3 s after its
    // last bytes.
    if (std::chrono::steady_clock::now() - lastDelivery_ > kSilentInput) {
        StoppedBecause(tr("no sound has come from it for %1 seconds").arg(kSilentInput.count()));
        return;
    }
    const double tone = hearing_->ToneHz();
    // Before the tone is found, the middle of the band it is looked for in.
    const SpectrumRow row =
        hearing_->Monitor().Row(tone > 0 ? tone : (kLowestToneHz + kHighestToneHz) / 2);
    emit Viewed(hearing_->Monitor().TakeLevel(), row, tone);
}

void SoundCardListener::StoppedBecause(const QString& reason) {
    // Only the first reason reaches the controller. viewTimer_ is still null if Start failed
    // before creating it.
    if (stopped_) {
        return;
    }
    stopped_ = true;
    if (viewTimer_ != nullptr) {
        viewTimer_->stop();
    }
    emit Stopped(reason);
}

}  // namespace selvano
