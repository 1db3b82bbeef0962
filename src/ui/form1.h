// The main window: the input box, the value panel, the frame navigation, the history chart,
// the status line and the menus. It wires the views together; each view does its own work.
#pragma once

#include <QMainWindow>

#include <memory>

#include "export/qt/screenshot_exporter.h"
#include "ui/about_window.h"
#include "ui/app_state.h"
#include "ui/channel_selection.h"
#include "ui/frame_navigation.h"
#include "ui/history_chart.h"
#include "ui/log_commands.h"
#include "ui/panel_controls.h"
#include "ui/program_environment.h"
#include "ui/status_line.h"
#include "ui/value_panel.h"
#include "ui/window_screenshot_report.h"

namespace Ui {
class Form1;
}

namespace selvano {

class FileDialogs;
class MessageBoxes;
class RecordingOpener;
struct DecodeSummary;

class Form1 : public QMainWindow {
    Q_OBJECT

  public:
    // Builds the window and runs the start-up sequence; the caller shows it.
    Form1(AppState& state, MessageBoxes& messageBoxes, FileDialogs& fileDialogs,
          QWidget* parent = nullptr,
          const ProgramEnvironment& environment = ProgramEnvironment::ThisProgram());
    ~Form1() override;

    // Puts the text of a beacon log into the input box, which decodes it, as File > Open...
    // does. A file that cannot be read is named in a message box, and the input box stays
    // as it was.
    void OpenBeaconLog(const QString& path);

  signals:
    // After every decode of the input box, with the frames the store now holds.
    void Decoded(int frameCount);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Load(const ProgramPaths& paths);
    void ReadSettings();
    void ApplyFonts();
    void DecodeText();
    void ShowTruncationNote(const DecodeSummary& summary);
    void ApplyResizeRule();
    void Exit();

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
    LogCommands logCommands_;
    RecordingOpener* recordings_;  // a child of the window
};

}  // namespace selvano
