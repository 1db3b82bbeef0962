// The strip shown while listening: the input's level as a bar, and a small waterfall of
// the spectrum around the tone the receiver follows (the newest row on top, the tone in
// the middle), so the operator sees the signal being heard. Stop ends the listening.
#pragma once

#include <QImage>
#include <QWidget>

#include "listen/input_monitor.h"

class QPushButton;

namespace selvano {

class ListenStrip : public QWidget {
    Q_OBJECT

  public:
    explicit ListenStrip(QWidget* parent = nullptr);

    // One look at the input: level in dB of full scale, the spectrum around the tone.
    void ShowView(double levelDb, const SpectrumRow& row, double toneHz);
    // Empties the level and the waterfall, for the next listening.
    void Clear();

    double LevelDb() const { return levelDb_; }
    int RowsShown() const { return rowsShown_; }

  signals:
    void StopClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect LevelArea() const;
    QRect WaterfallArea() const;

    QPushButton* stop_;
    QImage waterfall_;  // one pixel per value, the newest row on top
    double levelDb_ = -120;
    double toneHz_ = 0;
    int rowsShown_ = 0;
};

}  // namespace selvano
