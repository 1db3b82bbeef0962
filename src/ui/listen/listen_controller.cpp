/*
 * Connects the Listen menu item, the strip and the status line to one SoundCardListener running in
 * a worker thread. Toggle asks for an input and hands it to Start. Start stops any earlier job,
 * runs the starting callback, creates the device watchers on first use and connects the listener's
 * signals: heard lines go through Publish to the reception feed and then out as LineShown, views
 * go to the strip, and a stop from the listener ends listening through StopBecause. Listening
 * means job_ is set, and IsListening, Stop and CheckDeviceStillThere all test that; device_ keeps
 * the chosen input for the texts and the check.
 */
#include "ui/listen/listen_controller.h"

#include <QAction>
#include <QMediaDevices>
#include <QSettings>
#include <QTimer>

#include <utility>

#include "reception/reception_feed.h"
#include "ui/listen/expected_frame_header.h"
#include "ui/listen/input_device_choice.h"
#include "ui/listen/listen_strip.h"
#include "ui/listen/sound_card_listener.h"
#include "ui/window/status_line.h"

namespace selvano {

namespace {

// The poll runs once a second alongside the audioInputsChanged signal.
constexpr int kDeviceCheckMs = 1000;

}  // namespace

ListenController::ListenController(const Controls& controls, QObject* parent)
    : QObject(parent), controls_(controls) {
    setObjectName(QStringLiteral("ListenController"));
    // The strip stays hidden until Start shows it, and Stop hides it again.
    controls_.stripArea->hide();
    // The strip's Stop button ends listening the same way unchecking the menu item does.
    connect(controls_.strip, &ListenStrip::StopClicked, this, &ListenController::Stop);
}

// The window's controls may be gone already: only the job is ended.
ListenController::~ListenController() = default;

void ListenController::Toggle(bool checked) {
    if (!checked) {
        Stop();
        return;
    }
    // The item stays unchecked until an input is being listened to.
    controls_.menuItem->setChecked(false);
    // With no input at all, the status line says so and no dialog with nothing to pick is shown.
    if (QMediaDevices::audioInputs().isEmpty()) {
        controls_.status->Show(StatusLine::Writer::Listen,
                               tr("Cannot listen: no sound input was found"));
        return;
    }
    // An empty result means the dialog was cancelled, so the item stays unchecked from the line
    // above.
    if (const std::optional<QAudioDevice> device =
            ChooseInputDevice(controls_.window, *controls_.settings)) {
        Start(*device);
    }
}

void ListenController::Start(const QAudioDevice& device) {
    // Stopping first means a second Start replaces the running job. It also unchecks the item,
    // which is checked again once the new job exists.
    Stop();
    if (controls_.starting) {
        controls_.starting();
    }
    // Kept for the status texts and for CheckDeviceStillThere, which compares its id with the
    // inputs present.
    device_ = device;
    // The sound system is asked about its inputs only once listening is wanted.
    if (devices_ == nullptr) {
        devices_ = new QMediaDevices(this);
        connect(devices_, &QMediaDevices::audioInputsChanged, this,
                &ListenController::CheckDeviceStillThere);
        // When an input goes while another is there, PulseAudio moves its listeners to the
        // other one and the list's change is not always signalled: the stream goes on with
        // the other input's sound. So the list is also looked at every second.
        deviceCheck_ = new QTimer(this);
        deviceCheck_->setInterval(kDeviceCheckMs);
        connect(deviceCheck_, &QTimer::timeout, this, &ListenController::CheckDeviceStillThere);
    }
    // Started on each Start because Stop stops it, although it is created only once.
    deviceCheck_->start();
    // Read once per Start. A header learned during this pass is saved through HeaderLearned and is
    // only expected from the next Start on.
    const QString expectedHeader = ExpectedFrameHeader(*controls_.settings, *controls_.input);
    job_ = std::make_unique<WorkerThread<SoundCardListener>>(device, expectedHeader);
    job_->Connect(&SoundCardListener::Heard, this,
                  [this](const std::vector<HeardLine>& lines) { Publish(lines); });
    job_->Connect(&SoundCardListener::Viewed, this,
                  [this](double level, const SpectrumRow& row, double tone) {
                      controls_.strip->ShowView(level, row, tone);
                  });
    job_->Connect(&SoundCardListener::Stopped, this,
                  [this](const QString& reason) { StopBecause(reason); });
    job_->Connect(&SoundCardListener::SamplesNoticed, this, [this](const QString& notice) {
        controls_.status->Show(StatusLine::Writer::Listen,
                               tr("Listening to %1; %2").arg(device_.description(), notice));
    });
    job_->Connect(&SoundCardListener::HeaderLearned, this, [this](const QString& header) {
        RememberFrameHeader(*controls_.settings, header);
    });
    // The listener's Start runs only after every signal above is connected, so nothing it emits
    // while starting is missed.
    job_->Call([](SoundCardListener& listener) { listener.Start(); });

    controls_.menuItem->setChecked(true);
    controls_.strip->Clear();
    controls_.stripArea->show();
    controls_.status->Show(StatusLine::Writer::Listen,
                           tr("Listening to %1").arg(device.description()));
}

void ListenController::StartWithRememberedInput() {
    if (const std::optional<QAudioDevice> device = RememberedInputDevice(*controls_.settings)) {
        Start(*device);
    } else {
        controls_.status->Show(StatusLine::Writer::Listen,
                               tr("Cannot listen: no sound input was found"));
    }
}

void ListenController::Stop() {
    controls_.menuItem->setChecked(false);
    if (job_ == nullptr) {
        return;
    }
    // deviceCheck_ is never null here, because Start creates it before it makes any job.
    deviceCheck_->stop();
    // Once job_ is null, IsListening is false, and the poll and signal handler do nothing.
    job_.reset();
    controls_.stripArea->hide();
    controls_.status->Withdraw(StatusLine::Writer::Listen);
}

void ListenController::StopBecause(const QString& reason) {
    const QString name = device_.description();
    // The reason is shown after Stop, because Stop withdraws the Listen writer's text and would
    // otherwise take the reason off the status line.
    Stop();
    controls_.status->Show(StatusLine::Writer::Listen,
                           tr("Stopped listening to %1: %2").arg(name, reason));
}

void ListenController::CheckDeviceStillThere() {
    // audioInputsChanged stays connected after Stop, so the check must do nothing when no job
    // runs.
    if (!IsListening()) {
        return;
    }
    // Matching is by id, so the listened input counts as gone even if another input with the same
    // description remains.
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        if (input.id() == device_.id()) {
            return;
        }
    }
    StopBecause(tr("the input is gone"));
}

void ListenController::Publish(const std::vector<HeardLine>& lines) {
    // Every line is credited to the sound card under the device's description, with the time its
    // audio ended and its confidence.
    ReceivedLines heard{.source = {.kind = ReceptionSourceKind::SoundCard,
                                   .name = device_.description().toStdString()}};
    heard.lines.reserve(lines.size());
    for (const HeardLine& line : lines) {
        heard.lines.push_back(
            {.text = line.line.text, .time = line.received, .confidence = line.line.confidence});
    }
    controls_.receptions->Publish(heard);

    // LineShown goes out only after the whole batch is published, one signal per line in the order
    // heard.
    for (const HeardLine& line : lines) {
        emit LineShown(QString::fromStdString(line.line.text), line.line.is_frame,
                       line.line.end_seconds, line.heard_seconds);
    }
}

}  // namespace selvano
