// What a main window under test is built on: a fresh program state, dialogs that are
// scripted or written down instead of shown, and settings of its own in a temporary
// folder, never the user's.
#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include "recording_message_boxes.h"
#include "scripted_file_dialogs.h"
#include "ui/app_state.h"

namespace selvano {

struct WindowSurroundings {
    AppState state;
    RecordingMessageBoxes messageBoxes;
    ScriptedFileDialogs fileDialogs;
    QTemporaryDir settingsFolder;
    QSettings settings{settingsFolder.filePath(QStringLiteral("settings.ini")),
                       QSettings::IniFormat};
};

}  // namespace selvano
