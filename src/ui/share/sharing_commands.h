// File > Sharing...: the sharing settings in the user's conf.ini, and the sharing of the
// frames the window receives (Controller().Received) while they say so.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <string>

#include "settings/share_settings.h"

class QWidget;

namespace selvano {

class FrameShareController;
class MessageBoxes;
class StatusLine;

class SharingCommands : public QObject {
    Q_OBJECT

  public:
    struct Places {
        std::string settingsFile;  // the user's conf.ini; empty: sharing cannot be set up
        std::string dataFolder;    // the user's; empty: no queue, so no sharing
        std::string version;
    };

    SharingCommands(QWidget* window, StatusLine* status, MessageBoxes& messageBoxes, Places places);

    // Reads the settings and shares while they say so.
    void Start();

    // File > Sharing...: the dialog; saved settings go into the user's conf.ini and take
    // effect at once.
    void ChooseSettings();

    FrameShareController& Controller() { return *controller_; }

  private:
    ShareSettings ReadShareSettings() const;
    void Apply(const ShareSettings& settings);

    QWidget* window_;
    StatusLine* status_;
    MessageBoxes& messageBoxes_;
    Places places_;
    std::filesystem::path queueFolder_;  // empty without a data folder
    FrameShareController* controller_;   // a child
};

}  // namespace selvano
