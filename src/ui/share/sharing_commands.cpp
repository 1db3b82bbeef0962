/*
 * Joins the sharing settings in the user's conf.ini to the frame share controller. Start and
 * ChooseSettings both end in Apply, which hands the settings to the controller and puts on the
 * status line why sharing that is switched on cannot run. ChooseSettings lists the requests the
 * queue holds as failed, lets the operator edit the settings, and saves them before applying them.
 * A failed save leaves the current sharing running.
 */
#include "ui/share/sharing_commands.h"

#include <QStringList>

#include "settings/settings_file.h"
#include "settings/share_settings_text.h"
#include "share/share_queue.h"
#include "share/share_requests.h"
#include "ui/share/frame_share_controller.h"
#include "ui/share/share_dialog.h"
#include "ui/window/message_boxes.h"
#include "ui/window/status_line.h"

namespace selvano {

SharingCommands::SharingCommands(QWidget* window, StatusLine* status, MessageBoxes& messageBoxes,
                                 Places places)
    : QObject(window),
      window_(window),
      status_(status),
      messageBoxes_(messageBoxes),
      places_(std::move(places)),
      queueFolder_(places_.dataFolder.empty() ? std::filesystem::path()
                                              : ShareQueueFolder(places_.dataFolder)),
      controller_(new FrameShareController(status, this)) {}

ShareSettings SharingCommands::ReadShareSettings() const {
    ShareSettings settings;
    if (!places_.settingsFile.empty()) {
        // Every setting read is folded into default settings; with no settings file the defaults
        // come back unchanged.
        selvano::ReadSettings(places_.settingsFile, [&](const SettingsEffect& effect) {
            ApplySettingsEffect(effect, settings);
        });
    }
    return settings;
}

void SharingCommands::Start() {
    Apply(ReadShareSettings());
}

void SharingCommands::Apply(const ShareSettings& settings) {
    // Without a data folder there is no queue, and so no sharing that loses nothing.
    controller_->Apply(queueFolder_.empty() ? ShareSettings{} : settings, queueFolder_,
                       places_.version);
    // Sharing switched off writes no status message at all.
    if (!settings.on) {
        return;
    }
    std::vector<std::string> problems = ShareSetupProblems(settings);
    if (queueFolder_.empty()) {
        // Added after the setup problems, so it comes last in the message.
        problems.emplace_back("there is no data folder for the frames waiting to be sent");
    }
    if (!problems.empty()) {
        QStringList texts;
        for (const std::string& problem : problems) {
            texts << QString::fromStdString(problem);
        }
        status_->Show(StatusLine::Writer::Share,
                      tr("Frames are not shared: %1 (File > Sharing...)").arg(texts.join("; ")));
    }
}

void SharingCommands::ChooseSettings() {
    if (places_.settingsFile.empty()) {
        messageBoxes_.Warning(window_, tr("Sharing frames"),
                              tr("There is no configuration folder for your settings."));
        return;
    }
    QStringList refused;
    // Each failed request is shown as its URL with the password removed, followed by its last
    // error.
    for (const QueuedRequest& entry : ShareQueue(queueFolder_).Failed()) {
        refused << QString::fromStdString(WithoutPassword(entry.request.url) + ": " +
                                          entry.lastError);
    }
    ShareDialog dialog(ReadShareSettings(), refused, window_);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const auto settings = dialog.Settings();
    if (!settings) {
        // Only reached when the fields no longer read, since TrySave accepted after they did.
        return;
    }
    // Saved before applying: when saving fails, a warning is shown and the settings in use stay as
    // they were.
    const std::string error = SaveSharingSettings(places_.settingsFile, *settings);
    if (!error.empty()) {
        messageBoxes_.Warning(
            window_, tr("Sharing frames"),
            tr("The settings could not be saved to %1: %2")
                .arg(QString::fromStdString(places_.settingsFile), QString::fromStdString(error)));
        return;
    }
    Apply(*settings);
}

}  // namespace selvano
