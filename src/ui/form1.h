// The main window: the input box, the value panel, the frame navigation, the history chart,
// the status line and the menus, which open the archive's history window. It wires the views
// together; each view does its own work.
#pragma once

#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <string>

#include "export/qt/screenshot_exporter.h"
#include "reception/reception_feed.h"
#include "ui/app_state.h"
#include "ui/frames/channel_selection.h"
#include "ui/frames/frame_navigation.h"
#include "ui/frames/history_chart.h"
#include "ui/frames/panel_controls.h"
#include "ui/frames/value_panel.h"
#include "ui/input_box/input_box_receptions.h"
#include "ui/logs/log_commands.h"
#include "ui/logs/recent_files.h"
#include "ui/window/about_window.h"
#include "ui/window/program_environment.h"
#include "ui/window/status_line.h"
#include "ui/window/window_screenshot_report.h"
#include "ui/window/window_title.h"

class QSettings;

namespace Ui {
class Form1;
}

namespace selvano {

class FileDialogs;
class MessageBoxes;
class WindowMemory;
class RecordingOpener;
class LiveTextBoxLines;
class ListenController;
class PassPanel;
class SharingCommands;
class ArchiveController;
class HistoryWindow;
struct DecodeSummary;
struct ScreenshotSettings;

class Form1 : public QMainWindow {
    Q_OBJECT

  public:
    // Builds the window, runs the start-up sequence and puts the window where it stood in
    // the last run; the caller shows it. What the window remembers across runs (its place,
    // the dialogs' folders, the recent files) is kept in settings.
    Form1(AppState& state, MessageBoxes& messageBoxes, FileDialogs& fileDialogs,
          QSettings& settings, QWidget* parent = nullptr,
          const ProgramEnvironment& environment = ProgramEnvironment::ThisProgram());
    ~Form1() override;

    // Puts the text of a beacon log, or what is heard in a recording, into the input box,
    // which decodes it, as File > Open... does. A file that cannot be read is named in a
    // message box, and the input box stays as it was.
    void OpenBeaconLog(const QString& path);

  signals:
    // After every decode of the input box, with the frames the store now holds.
    void Decoded(int frameCount);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Load(const ProgramEnvironment& environment);
    void ReadSettings(const ProgramEnvironment& environment);
    void ReadSettingsFile(const std::string& path, ScreenshotSettings& settings);
    void ApplyFonts();
    void DecodeText();
    void ShowTruncationNote(const DecodeSummary& summary);
    void ApplyResizeRule();
    void Exit();
    // A log or recording whose text the box now holds: it goes to the recent files and
    // names the window.
    void TakeSource(const QString& path);
    void ShowHistory();

    AppState& state_;
    MessageBoxes& messageBoxes_;
    std::unique_ptr<Ui::Form1> ui_;
    StatusLine statusLine_;
    PanelControls controls_;
    ValuePanel valuePanel_;
    FrameNavigation navigation_;
    HistoryChart chart_;
    ChannelSelection selection_;
    AboutWindow about_;
    WindowScreenshotReport screenshotReport_;
    ScreenshotExporter screenshots_;
    WindowTitle title_;
    RecentFiles recentFiles_;
    // The road of received lines from their sources to the input box and to sharing.
    ReceptionFeed receptions_;
    InputBoxReceptions inputReceptions_;
    LogCommands logCommands_;
    WindowMemory* windowMemory_;   // a child of the window
    RecordingOpener* recordings_;  // a child of the window
    LiveTextBoxLines* boxLines_;   // a child of the input box
    ListenController* listening_;  // a child of the window
    SharingCommands* sharing_;     // a child of the window
    PassPanel* passes_;            // a child of the window
    ArchiveController* archive_;   // a child of the window
    FileDialogs& fileDialogs_;
    std::filesystem::path archiveFile_;  // empty without a data folder
    HistoryWindow* history_ = nullptr;   // a child of the window, made when first asked for
};

}  // namespace selvano
