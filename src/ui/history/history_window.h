// File > History...: the station's archive charted over UTC time, one channel at a time,
// with the chosen time range exported as CSV. The archive is read once per channel shown.
#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "archive/frame_store.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace selvano {

class FileDialogs;
class HistoryView;
class MessageBoxes;

class HistoryWindow : public QWidget {
    Q_OBJECT

  public:
    HistoryWindow(std::filesystem::path archive, FileDialogs& fileDialogs,
                  MessageBoxes& messageBoxes, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Reads the archive again and shows the channel chosen.
    void Reload();
    HistoryView* View() const { return view_; }
    // Asks for a file and writes the chosen range to it.
    void ExportRange();

  private:
    void ShowChannel(int channel);

    std::filesystem::path archive_;
    FileDialogs& fileDialogs_;
    MessageBoxes& messageBoxes_;
    std::unique_ptr<FrameStore> store_;
    QComboBox* channels_;
    QLabel* status_;
    QPushButton* export_;
    HistoryView* view_;
};

}  // namespace selvano
