/*
 * The program's main window. Its constructor builds the designer form and hands its widgets and
 * shared parts to each helper. It subscribes four consumers to receptions_, so each delivery from
 * a log, a recording or the sound card reaches the log commands, the input box, sharing and the
 * archive. Every change to the input box is decoded by DecodeText into the AppState's telemetry,
 * which the value panel, navigation, chart selection and reception markers read. Settings come
 * from the program's file and then the user's. The pass panel is built last because it may start
 * listening at once.
 */
#include "ui/form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QLayout>
#include <QStatusBar>

#include "archive/archive_file.h"
#include "decoder/decode_text.h"
#include "settings/settings_file.h"
#include "ui/archive/archive_controller.h"
#include "ui/frames/position_box_fit.h"
#include "ui/history/history_window.h"
#include "ui/input_box/text_box_lines.h"
#include "ui/listen/listen_controller.h"
#include "ui/listen/listen_strip.h"
#include "ui/listen/recording_opener.h"
#include "ui/logs/log_file_drop.h"
#include "ui/passes/pass_panel.h"
#include "ui/share/frame_share_controller.h"
#include "ui/share/sharing_commands.h"
#include "ui/window/message_boxes.h"
#include "ui/window/program_pictures.h"
#include "ui/window/window_fonts.h"
#include "ui/window/window_memory.h"
#include "ui_form1.h"

namespace selvano {

namespace {

// setupUi creates the form's widgets as children of the window, so later members can keep pointers
// into ui_.
std::unique_ptr<Ui::Form1> BuildForm(QMainWindow* window) {
    auto ui = std::make_unique<Ui::Form1>();
    ui->setupUi(window);
    return ui;
}

// Gathers the designer's numbered controls into arrays indexed by channel. Label2 has only eight,
// so its ninth entry is null, and code that uses it checks for null, as ApplyFonts does.
PanelControls ControlsOf(const Ui::Form1& ui) {
    return {
        .Option1 = {ui.Option1_0, ui.Option1_1, ui.Option1_2, ui.Option1_3, ui.Option1_4,
                    ui.Option1_5, ui.Option1_6, ui.Option1_7, ui.Option1_8},
        .Text1 = {ui.Text1_0, ui.Text1_1, ui.Text1_2, ui.Text1_3, ui.Text1_4, ui.Text1_5,
                  ui.Text1_6, ui.Text1_7, ui.Text1_8},
        .Label2 = {ui.Label2_0, ui.Label2_1, ui.Label2_2, ui.Label2_3, ui.Label2_4, ui.Label2_5,
                   ui.Label2_6, ui.Label2_7, nullptr},
    };
}

// Passes are predicted from the user's conf.ini, as the command line predicts them.
ScheduleSources UserSchedule(const ProgramEnvironment& environment) {
    // Without a user conf.ini the sources keep their defaults.
    ScheduleSources sources;
    if (!environment.user.configPath.empty()) {
        sources.settingsFile = environment.user.configPath;
    }
    return sources;
}

}  // namespace

// The value panel, navigation and selection all read and write state_.telemetry. statusLine_
// writes into Label1, and the log commands, recordings and listening report through it.
Form1::Form1(AppState& state, MessageBoxes& messageBoxes, FileDialogs& fileDialogs,
             QSettings& settings, QWidget* parent, const ProgramEnvironment& environment)
    : QMainWindow(parent),
      state_(state),
      messageBoxes_(messageBoxes),
      ui_(BuildForm(this)),
      statusLine_(ui_->Label1),
      controls_(ControlsOf(*ui_)),
      valuePanel_(state_.telemetry, controls_, SystemDecimalMark()),
      navigation_(state_.telemetry, ui_->HScroll1, ui_->Text2, valuePanel_),
      chart_(ui_->MSChart1),
      selection_(state_.telemetry, controls_, ui_->Frame1, chart_),
      screenshotReport_(statusLine_, messageBoxes_, this),
      screenshots_(ui_->Picture2, screenshotReport_, environment.screenshots),
      title_(this),
      recentFiles_(settings, ui_->MenuFileRecent,
                   [this](const QString& path) { logCommands_.Open(path); }),
      inputReceptions_(*ui_->Text8, *ui_->HScroll1),
      logCommands_(
          messageBoxes_, fileDialogs, settings,
          {.window = this,
           .input = ui_->Text8,
           .receptions = &receptions_,
           .status = &statusLine_,
           .followItem = ui_->MenuFileFollow,
           .logTaken = [this](const QString& path) { TakeSource(path); },
           .openRecording =
               [this](const QString& path) { return recordings_->OpenIfRecording(path); }}),
      windowMemory_(new WindowMemory(settings, this)),
      recordings_(new RecordingOpener(
          messageBoxes_, fileDialogs,
          {.window = this, .receptions = &receptions_, .status = &statusLine_}, this)),
      boxLines_(new LiveTextBoxLines(ui_->Text8)),
      sharing_(
          new SharingCommands(this, &statusLine_, messageBoxes_,
                              {.settingsFile = environment.user.configPath,
                               .dataFolder = environment.user.dataFolder,
                               .version = QCoreApplication::applicationVersion().toStdString()})),
      fileDialogs_(fileDialogs),
      archiveFile_(environment.user.dataFolder.empty() ? std::filesystem::path()
                                                       : ArchiveFile(environment.user.dataFolder)) {
    // A fixed border with a minimize button and a close box, and no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The fixed-size constraint keeps the window at its layout's size, matching the border, which
    // has no maximize button.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowIcon(ProgramPicture());
    ApplyFonts();
    // The listening strip, below the status line while listening.
    auto* strip = new ListenStrip(this);
    // With no size grip, the status bar offers no way to resize the window.
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(strip, 1);
    // starting stops following a log before listening begins; this is the other half of the
    // exclusion set at the Follow menu item.
    listening_ = new ListenController({.window = this,
                                       .receptions = &receptions_,
                                       .input = ui_->Text8->document(),
                                       .status = &statusLine_,
                                       .menuItem = ui_->MenuFileListen,
                                       .strip = strip,
                                       .stripArea = statusBar(),
                                       .starting = [this] { logCommands_.Follow(false); },
                                       .settings = &settings},
                                      this);

    // Given the window, the controller's event filter sees the close and tells in a message box
    // what still waits.
    archive_ = new ArchiveController({.parent = this,
                                      .status = &statusLine_,
                                      .menuItem = ui_->MenuFileArchive,
                                      .settings = &settings,
                                      .file = archiveFile_,
                                      .settingsFile = environment.user.configPath,
                                      .window = this,
                                      .messageBoxes = &messageBoxes_});

    // What the sources receive (logs opened or followed, recordings, the sound card) goes
    // to the log commands, which stop following when another source's text takes over, to
    // the input box, to sharing and to the archive.
    receptions_.Subscribe([this](const ReceivedLines& lines) { logCommands_.Received(lines); });
    receptions_.Subscribe([this](const ReceivedLines& lines) { inputReceptions_.Take(lines); });
    receptions_.Subscribe(
        [this](const ReceivedLines& lines) { sharing_->Controller().Received(lines); });
    receptions_.Subscribe([this](const ReceivedLines& lines) { archive_->Received(lines); });

    // Every change to the input box decodes all its lines again, whether they were typed, opened
    // or received.
    connect(ui_->Text8, &QPlainTextEdit::textChanged, this, &Form1::DecodeText);
    connect(ui_->MenuFileOpen, &QAction::triggered, this, [this] { logCommands_.ChooseAndOpen(); });
    connect(ui_->MenuFileOpenRecording, &QAction::triggered, this,
            [this] { recordings_->ChooseAndOpen(); });
    // An opened recording names the window and joins the recent files, as a log does through
    // logTaken.
    connect(recordings_, &RecordingOpener::Opened, this, &Form1::TakeSource);
    connect(ui_->MenuFileFollow, &QAction::triggered, this, [this](bool checked) {
        // Following a log and listening live exclude each other.
        if (checked) {
            listening_->Stop();
        }
        logCommands_.Follow(checked);
    });
    // The menu item's checked state says whether listening is to start or stop.
    connect(ui_->MenuFileListen, &QAction::triggered, this,
            [this](bool checked) { listening_->Toggle(checked); });
    connect(ui_->MenuFileExportCsv, &QAction::triggered, this,
            [this] { logCommands_.ExportCsv(); });
    connect(ui_->MenuFileSharing, &QAction::triggered, sharing_, &SharingCommands::ChooseSettings);
    connect(ui_->MenuFileHistory, &QAction::triggered, this, &Form1::ShowHistory);
    connect(ui_->MenuFileExit, &QAction::triggered, this, &Form1::Exit);
    connect(ui_->MnuInfo, &QAction::triggered, this, [this] { about_.Show(); });
    // The screenshot is of the central widget, saved under the path ReadSettings settled in
    // state_.ImagePath.
    connect(ui_->Command1, &QPushButton::clicked, this, [this] {
        screenshots_.TakeScreenshot(*ui_->centralWidget, state_.ImagePath.toStdString());
    });
    // Resizes of the central widget are caught in eventFilter, to keep the hidden canvas spanning
    // it.
    ui_->centralWidget->installEventFilter(this);
    // A file dropped on the window opens as a log, through the same Open used by recent files.
    new LogFileDrop(this, [this](const QString& path) { logCommands_.Open(path); });

    // The settings are read before sharing starts and before the pass panel is built.
    Load(environment);
    sharing_->Start();
    // Last: it may start listening at once, when a pass is under way.
    passes_ =
        new PassPanel({.menuBar = ui_->menuBar,
                       .menu = ui_->MnuFile,
                       .itemBefore = ui_->MenuFileExportCsv,
                       .settings = &settings,
                       .sources = UserSchedule(environment),
                       .listening = {.active = [this] { return listening_->IsListening(); },
                                     .start = [this] { listening_->StartWithRememberedInput(); },
                                     .stop = [this] { listening_->Stop(); }},
                       .clock = {}},
                      this);
    // Placed last, once every part has its size.
    windowMemory_->Place();
}

// Defaulted here, where ui_form1.h makes Ui::Form1 complete for the unique_ptr that holds it.
Form1::~Form1() = default;

void Form1::Load(const ProgramEnvironment& environment) {
    // The order is: channels, then the paths from the environment, then the settings that may
    // change ImagePath, and finally the canvas.
    valuePanel_.InitChannels();
    state_.ImagePath = QString::fromStdString(environment.paths.ImagePath);
    state_.ConfigPath = QString::fromStdString(environment.paths.ConfigPath);
    ReadSettings(environment);
    screenshots_.PrepareCanvas();
}

void Form1::ReadSettings(const ProgramEnvironment& environment) {
    // Starts from the environment's image path and the button's visibility in the form, which stay
    // as they are when no file sets them.
    ScreenshotSettings settings{state_.ImagePath.toStdString(), ui_->Command1->isVisibleTo(this)};
    // The program's file first (a portable copy's settings), then the user's, whose keys
    // override.
    ReadSettingsFile(state_.ConfigPath.toStdString(), settings);
    if (!environment.user.configPath.empty()) {
        ReadSettingsFile(environment.user.configPath, settings);
    }
    // A default prefix is chosen only when no file set an image path. The pictures folder is
    // created only when that default differs from the current path.
    if (!settings.imagePathSet) {
        const std::string prefix =
            DefaultScreenshotPrefix(settings.ImagePath, environment.programFolderWritable,
                                    environment.user.picturesFolder, QDir::separator().toLatin1());
        if (prefix != settings.ImagePath) {
            QDir().mkpath(QString::fromStdString(environment.user.picturesFolder));
            settings.ImagePath = prefix;
        }
    }
    state_.ImagePath = QString::fromStdString(settings.ImagePath);
    ui_->Command1->setVisible(settings.screenshotButtonVisible);
}

void Form1::ReadSettingsFile(const std::string& path, ScreenshotSettings& settings) {
    // Without a file the settings stay, silently; a file that is not read is told.
    const SettingsReadResult result = selvano::ReadSettings(path, settings);
    // An empty problem text means the file was read, or was absent; nothing is shown then.
    if (const std::string problem = SettingsProblemText(result, path); !problem.empty()) {
        statusLine_.Show(StatusLine::Writer::Settings, QString::fromStdString(problem));
    }
}

void Form1::ApplyFonts() {
    // The window's own font; the chart's frame and the canvas use it.
    setFont(SansSerifFont(9.75, QFont::Bold));
    // The menu bar takes the system font at normal weight, not the window's bold font it would
    // otherwise inherit.
    QFont menuFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    menuFont.setWeight(QFont::Normal);
    ui_->menuBar->setFont(menuFont);
    ui_->Text8->setFont(FixedPitchFont(9.0));
    ui_->Frame2->setFont(SansSerifFont(8.25, QFont::Bold));
    const QFont regular = SansSerifFont(8.25);
    for (std::size_t i = 0; i < kChannelCount; ++i) {
        controls_.Option1[i]->setFont(regular);
        controls_.Text1[i]->setFont(regular);
        // The ninth channel has no unit label; its entry is null.
        if (QLabel* unitLabel = controls_.Label2[i]) {
            unitLabel->setFont(regular);
        }
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui_->Command1, ui_->Label1, ui_->Text2, ui_->HScroll1}) {
        control->setFont(regular);
    }
    // The longest texts these boxes hold: eight binary digits, the last of all frames.
    for (QLineEdit* box : controls_.Text1) {
        // Narrows each box's font so that eight binary digits fit.
        NarrowFontToFit(*box, QStringLiteral("00000000"));
    }
    // The indicator at its widest, with both numbers at the store's capacity, sizes the position
    // box against Label1.
    FitPositionBox(*ui_->Text2, *ui_->Label1,
                   IndicatorText(DecodedFrameStore::kCapacity, DecodedFrameStore::kCapacity));
}

void Form1::DecodeText() {
    // Decodes all of the box's lines at once, keeping the number of frames inputReceptions_ asks
    // for.
    const DecodeSummary summary =
        selvano::DecodeText(boxLines_->Lines(), state_.telemetry, inputReceptions_.FramesToKeep());
    // Marked after decoding, since the marks refer to the telemetry just decoded.
    inputReceptions_.MarkHeardUncertainly(state_.telemetry);
    ShowTruncationNote(summary);
    // Navigation settles the position first, because ShowFrame shows the frame at
    // navigation_.Position().
    navigation_.AfterDecode();
    valuePanel_.ShowFrame(navigation_.Position());
    selection_.SelectChannel(kChannelTemperature);  // which charts it
    // Told the summary and the new frame count once the panels are up to date.
    inputReceptions_.AfterDecode(summary, state_.telemetry.FrameCount);
    // Decoded carries the new frame count to whoever listens.
    emit Decoded(state_.telemetry.FrameCount);
}

void Form1::ShowTruncationNote(const DecodeSummary& summary) {
    // Skipped frame lines mean the newest frames were kept; otherwise the first ones were. The
    // note gives the capacity and the number of frame lines found.
    if (summary.Truncated()) {
        const QString note = summary.frameLinesSkipped > 0
                                 ? tr("Only the newest %1 of %2 frames are shown")
                                 : tr("Only the first %1 of %2 frames are shown");
        statusLine_.Show(StatusLine::Writer::Decode,
                         note.arg(DecodedFrameStore::kCapacity).arg(summary.frameLinesFound));
    } else {
        // Without truncation, only the decode note is withdrawn; other writers' lines stay.
        statusLine_.Withdraw(StatusLine::Writer::Decode);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the central widget are acted on; every event still goes on to the base
    // filter.
    if (watched == ui_->centralWidget && event->type() == QEvent::Resize) {
        ApplyResizeRule();
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::ApplyResizeRule() {
    // The hidden canvas spans the inner area, below the menu bar.
    ui_->Picture2->setGeometry(0, 0, ui_->centralWidget->width(), ui_->centralWidget->height());
}

void Form1::Exit() {
    // The about window is closed before the event loop is asked to exit.
    about_.Close();
    QCoreApplication::exit(0);
}

void Form1::OpenBeaconLog(const QString& path) {
    // A log named on the command line opens like any other log, joining the recent files.
    logCommands_.Open(path);
}

void Form1::ShowHistory() {
    // The history window is made once and kept as a child of this window; each showing reloads it
    // from the archive file.
    if (history_ == nullptr) {
        history_ = new HistoryWindow(archiveFile_, fileDialogs_, messageBoxes_, this);
    }
    history_->Reload();
    history_->show();
    history_->raise();
    history_->activateWindow();
}

void Form1::TakeSource(const QString& path) {
    // Each log or recording taken joins the recent-files menu and names the window's title.
    recentFiles_.Add(path);
    title_.NameLog(path);
}

}  // namespace selvano
