/*
 * Runs live listening from a sound input. Start builds a SoundCardListener, moves it onto a new
 * QThread and wires its reports back through handlers that compare a captured session number with
 * session_, so reports from a worker already ended are dropped. Heard lines go into the input box
 * through feed_ as one insertion, each line's block is stamped with its reception time, and then
 * each line is announced with LineShown. Stop ends and deletes the thread and hides the strip. An
 * input that vanishes from the QMediaDevices list stops listening, with the reason on the status
 * line.
 */
#include "ui/listen_controller.h"

#include <QAction>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <utility>

#include "ui/expected_frame_header.h"
#include "ui/input_device_choice.h"
#include "ui/line_reception_times.h"
#include "ui/listen_strip.h"
#include "ui/sound_card_listener.h"
#include "ui/status_line.h"

namespace selvano {

ListenController::ListenController(const Controls& controls, QObject* parent)
    : QObject(parent), controls_(controls), feed_(*controls.input, *controls.position) {
    setObjectName(QStringLiteral("ListenController"));
    controls_.stripArea->hide();
    connect(controls_.strip, &ListenStrip::StopClicked, this, &ListenController::Stop);
}

ListenController::~ListenController() {
    // The window's controls may be gone already: only the worker is ended.
    EndWorker();
}

void ListenController::EndWorker() {
    if (worker_ == nullptr) {
        return;
    }
    // Raising session_ before the thread ends makes every handler closure holding the old number
    // ignore reports that are still queued.
    ++session_;  // what the worker still sent is dropped
    worker_->quit();
    // wait blocks until the thread has finished, so the delete below never hits a running thread.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
}

void ListenController::Toggle(bool checked) {
    if (!checked) {
        Stop();
        return;
    }
    // The item stays unchecked until an input is being listened to.
    controls_.menuItem->setChecked(false);
    if (QMediaDevices::audioInputs().isEmpty()) {
        controls_.status->Show(StatusLine::Writer::Listen,
                               QStringLiteral("Cannot listen: no sound input was found"));
        return;
    }
    if (const std::optional<QAudioDevice> device = ChooseInputDevice(controls_.window)) {
        Start(*device);
    }
}

void ListenController::Start(const QAudioDevice& device) {
    // Any worker already running is ended first, so at most one worker exists at a time.
    Stop();
    if (controls_.starting) {
        controls_.starting();
    }
    device_ = device;
    // The sound system is asked about its inputs only once listening is wanted.
    if (devices_ == nullptr) {
        devices_ = new QMediaDevices(this);
        connect(devices_, &QMediaDevices::audioInputsChanged, this,
                &ListenController::CheckDeviceStillThere);
    }
    // Example: session_ goes from 2 to 3 and the closures keep 3. A later EndWorker makes it 4, so
    // a line report carrying 3 is no longer shown.
    const int session = ++session_;
    ListenerHandlers handlers{
        .context = this,
        .lines =
            [this, session](std::vector<HeardLine> lines) {
                if (session == session_) {
                    Show(std::move(lines));
                }
            },
        .view =
            [this, session](double level, const SpectrumRow& row, double tone) {
                if (session == session_) {
                    controls_.strip->ShowView(level, row, tone);
                }
            },
        .stopped =
            [this, session](const QString& reason) {
                if (session == session_) {
                    StopBecause(reason);
                }
            },
        .headerLearned =
            [this](const QString& header) {
                if (controls_.settings != nullptr) {
                    RememberFrameHeader(*controls_.settings, header);
                }
            },
    };
    // Without settings the listener gets an empty expected header.
    const QString expectedHeader =
        controls_.settings != nullptr
            ? ExpectedFrameHeader(*controls_.settings, *controls_.input->document())
            : QString();
    worker_ = new QThread(this);
    auto* listener = new SoundCardListener(device, std::move(handlers), expectedHeader);
    listener->moveToThread(worker_);
    connect(worker_, &QThread::started, listener, &SoundCardListener::Start);
    // The listener is freed once its thread finishes, following the usual Qt pattern for objects
    // moved to a worker thread.
    connect(worker_, &QThread::finished, listener, &QObject::deleteLater);
    worker_->start();

    controls_.menuItem->setChecked(true);
    controls_.strip->Clear();
    controls_.stripArea->show();
    controls_.status->Show(StatusLine::Writer::Listen,
                           QStringLiteral("Listening to %1").arg(device.description()));
}

void ListenController::Stop() {
    controls_.menuItem->setChecked(false);
    if (worker_ == nullptr) {
        return;
    }
    EndWorker();
    controls_.stripArea->hide();
    controls_.status->Withdraw(StatusLine::Writer::Listen);
}

void ListenController::StopBecause(const QString& reason) {
    // Stop withdraws the Listen message, and then the reason is written under the same writer, so
    // it stays on the status line after listening has ended.
    const QString name = device_.description();
    Stop();
    controls_.status->Show(StatusLine::Writer::Listen,
                           QStringLiteral("Stopped listening to %1: %2").arg(name, reason));
}

void ListenController::CheckDeviceStillThere() {
    // Changes to the device list while no worker runs are ignored.
    if (!IsListening()) {
        return;
    }
    // Devices are matched by id. If any input in the list still has that id, listening goes on.
    for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
        if (input.id() == device_.id()) {
            return;
        }
    }
    StopBecause(QStringLiteral("the input is gone"));
}

void ListenController::AfterDecode(int frameCount) {
    feed_.AfterDecode(frameCount);
}

void ListenController::Show(std::vector<HeardLine> lines) {
    // An empty batch inserts nothing, so the box is not changed and no decode runs.
    if (lines.empty()) {
        return;
    }
    QTextDocument* document = controls_.input->document();
    // Each line on a line of its own.
    const bool newLine = !document->lastBlock().text().isEmpty();
    QString text;
    for (const HeardLine& heard : lines) {
        // Example: with last block "abc" and lines "x", "y", the text is "\nx\ny". With an empty
        // last block it is "x\ny".
        if (newLine || !text.isEmpty()) {
            text += u'\n';
        }
        text += QString::fromStdString(heard.line.text);
    }
    feed_.Append([&] {
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        // Example: 5 blocks with a non-empty last one gives firstBlock 5, the block the first "\n"
        // creates. With an empty last block it is 4.
        const int firstBlock = document->blockCount() - (newLine ? 0 : 1);
        end.insertText(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            StampReceptionTime(document->findBlockByNumber(firstBlock + static_cast<int>(i)),
                               lines[i].received);
        }
    });

    // Lines are announced only after all of them are in the box, one signal per line in order.
    for (const HeardLine& heard : lines) {
        emit LineShown(QString::fromStdString(heard.line.text), heard.line.is_frame,
                       heard.line.end_seconds, heard.heard_seconds);
    }
}

}  // namespace selvano
