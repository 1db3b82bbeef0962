// The satellite's next pass at the right end of the menu bar: how long until it rises, or
// while it is up how high and in which direction it stands, or in a few words why there is
// no prediction (no TLE or station position in conf.ini, elements too old). With
// File > Listen during passes checked it listens from a minute before each pass until the
// pass ends, by itself; the item's state is kept in the settings.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "schedule/pass_watch.h"
#include "schedule/satellite_schedule.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QSettings;
class QTimer;

namespace selvano {

class PassPanel : public QObject {
    Q_OBJECT

  public:
    // Unix seconds now.
    using Clock = std::function<double()>;

    // The window's listening, which the panel starts and stops around passes.
    struct Listening {
        std::function<bool()> active;
        std::function<void()> start;  // unasked, to the input chosen last time
        std::function<void()> stop;
    };

    struct Places {
        QMenuBar* menuBar = nullptr;  // the outlook goes at its right end
        QMenu* menu = nullptr;        // the item goes into it, before itemBefore
        QAction* itemBefore = nullptr;
        QSettings* settings = nullptr;  // keeps whether to listen during passes; required
        ScheduleSources sources;        // conf.ini, with the station and TLE_FILE
        Listening listening;
        Clock clock;  // the system's clock when empty
    };

    PassPanel(const Places& places, QObject* parent);
    ~PassPanel() override;

    // Shows the outlook for now, and starts or stops listening as passes come and go. A
    // timer does this every second; conf.ini and the element sets are read again every
    // few minutes, so that a new TLE file is taken up.
    void Refresh();

    // Reads conf.ini and the element sets again at the next refresh.
    void Reload() { schedule_.reset(); }

    QLabel* Outlook() const { return label_; }
    QAction* ListenItem() const { return item_; }

  private:
    void Show(const QString& shown, const QString& details);
    void FollowPasses(const PassOutlook* outlook, double now);

    Places places_;
    QLabel* label_;
    QAction* item_;
    QTimer* timer_;
    // The satellite's schedule, or why there is none; read again when lastRead_ is old.
    std::optional<Expected<PassWatch, ScheduleProblem>> schedule_;
    double lastRead_ = 0;
    // The end of the pass listening was last started for, or found going: once per pass,
    // so that an operator who stops it during the pass is not overruled.
    std::optional<double> passTakenUp_;
    bool startedListening_ = false;  // by this panel, for the pass under way
};

}  // namespace selvano
