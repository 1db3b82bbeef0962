// File > History...: the station's archive charted over UTC time, one channel at a time,
// with the chosen time range exported as CSV. The archive is read once per channel shown,
// off the window's thread (history_reader.h); the status line says meanwhile what is read.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "archive/frame_store.h"
#include "ui/worker/worker_thread.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace selvano {

class FileDialogs;
class HistoryReader;
class HistoryView;
class MessageBoxes;
struct HistoryFrame;
struct HistoryRead;

class HistoryWindow : public QWidget {
    Q_OBJECT

  public:
    HistoryWindow(std::filesystem::path archive, FileDialogs& fileDialogs,
                  MessageBoxes& messageBoxes, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Reads the archive again and shows the channel chosen, once read.
    void Reload();
    // Whether a channel is being read.
    bool Reading() const { return readingRequest_ != 0; }
    HistoryView* View() const { return view_; }
    // Asks for a file and writes the chosen range to it.
    void ExportRange();

  private:
    void ShowChannel(int channel);
    void ShowReading(std::uint64_t request, std::uint64_t frames);
    void ShowRead(const HistoryRead& read);
    void AskFrame(std::size_t point);
    void ShowFrame(const HistoryFrame& frame);

    std::filesystem::path archive_;
    FileDialogs& fileDialogs_;
    MessageBoxes& messageBoxes_;
    std::unique_ptr<FrameStore> store_;  // for exports, opened at the first
    std::unique_ptr<WorkerThread<HistoryReader>> reader_;
    std::uint64_t lastRequest_ = 0;
    std::uint64_t readingRequest_ = 0;  // the channel read under way; 0: none
    std::uint64_t shownRequest_ = 0;    // the read whose points the view shows
    int shownChannel_ = 0;
    QComboBox* channels_;
    QLabel* status_;
    QPushButton* export_;
    HistoryView* view_;
};

}  // namespace selvano
