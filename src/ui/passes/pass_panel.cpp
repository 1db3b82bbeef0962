/*
 * Shows the satellite's pass outlook in a label at the menu bar's right corner and, while the
 * checkable listen item is on, starts listening for each pass. A one-second timer drives Refresh,
 * which reloads the schedule when there is none, when it is stale or when the clock stepped back.
 * Refresh then turns the schedule, its problem or its outlook into texts and hands the outlook, or
 * null, to FollowPasses. FollowPasses keeps passTakenUp_ and startedListening_ between calls, so
 * each pass is taken up once and the panel stops only listening it started itself.
 */
#include "ui/passes/pass_panel.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTimer>

#include <chrono>
#include <cmath>

#include "ui/passes/pass_texts.h"

namespace selvano {

namespace {

const QString kListenKey = QStringLiteral("Passes/listenDuringPasses");
constexpr int kRefreshMs = 1000;
// conf.ini and the TLE file are read again this often.
constexpr double kReadAgainSeconds = 600;
// Two predictions whose pass ends lie closer than this count as one pass: ends at 1000.2 and
// 1000.7 match, so listening is not started again.
constexpr double kSamePassSeconds = 60;

// Seconds since the Unix epoch, with the fraction kept; the default Clock.
double SystemClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

PassPanel::PassPanel(const Places& places, QObject* parent)
    : QObject(parent),
      places_(places),
      label_(new QLabel(places.menuBar)),
      item_(new QAction(tr("Listen during &passes"), places.menu)),
      timer_(new QTimer(this)) {
    // Every later clock() call relies on this, because calling an empty std::function throws
    // std::bad_function_call.
    if (!places_.clock) {
        places_.clock = SystemClock;
    }
    label_->setObjectName(QStringLiteral("PassOutlook"));
    label_->setContentsMargins(0, 0, 6, 0);
    places_.menuBar->setCornerWidget(label_, Qt::TopRightCorner);

    item_->setObjectName(QStringLiteral("MenuFileListenDuringPasses"));
    item_->setCheckable(true);
    // The item starts in the state kept in settings, false on a first run; it is set before the
    // toggled connection below, so restoring it neither writes settings back nor refreshes.
    item_->setChecked(places_.settings->value(kListenKey, false).toBool());
    item_->setStatusTip(
        tr("Listen to the sound input from a minute before each pass until "
           "it ends"));
    // insertAction puts the item before itemBefore, and appends it when itemBefore is null.
    places_.menu->insertAction(places_.itemBefore, item_);
    connect(item_, &QAction::toggled, this, [this](bool checked) {
        places_.settings->setValue(kListenKey, checked);
        // Unchecked during a pass it started: the operator takes the listening over.
        if (!checked) {
            startedListening_ = false;
        }
        Refresh();
    });

    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &PassPanel::Refresh);
    timer_->start();
    // Fills the label at once instead of a second later at the first timeout.
    Refresh();
}

PassPanel::~PassPanel() = default;

void PassPanel::Refresh() {
    const double now = places_.clock();
    // Reloads when there is no schedule yet (first call or Reload), when now is before the last
    // read, or once more than 600 s have passed: read at 1000, now 1601 reloads, 1600 does not.
    if (!schedule_ || now < lastRead_ || now - lastRead_ > kReadAgainSeconds) {
        auto loaded = LoadSchedule(places_.sources);
        if (loaded) {
            schedule_.emplace(PassWatch(std::move(*loaded)));
        } else {
            // The failure is kept too, so a broken conf.ini is read again only at the next
            // interval, and its texts are shown in between.
            schedule_.emplace(Unexpected<ScheduleProblem>(loaded.error()));
        }
        lastRead_ = now;
    }
    if (!*schedule_) {
        const QString settingsName = places_.sources.settingsFile
                                         ? QDir::toNativeSeparators(QString::fromStdString(
                                               places_.sources.settingsFile->string()))
                                         : tr("your conf.ini");
        const PassTexts texts = ScheduleProblemTexts(schedule_->error(), settingsName);
        Show(texts.shown, texts.details);
        // A null outlook still goes through FollowPasses, so listening the panel began is stopped.
        FollowPasses(nullptr, now);
        return;
    }
    const auto outlook = (*schedule_)->At(now);
    if (!outlook) {
        const PassTexts texts = PredictionProblemTexts(outlook.error());
        Show(texts.shown, texts.details);
        FollowPasses(nullptr, now);
        return;
    }
    const PassTexts texts = OutlookTexts(*outlook, now);
    Show(texts.shown, texts.details);
    FollowPasses(&*outlook, now);
}

void PassPanel::Show(const QString& shown, const QString& details) {
    label_->setText(shown);
    label_->setToolTip(details);
}

void PassPanel::FollowPasses(const PassOutlook* outlook, double now) {
    const Listening& listening = places_.listening;
    const bool listeningTime = outlook != nullptr && outlook->ListeningTime(now);
    // Only listening this panel started is stopped, once there is no outlook or its listening time
    // is over; listening the operator started keeps running.
    if (startedListening_ && !listeningTime) {
        startedListening_ = false;
        if (listening.active()) {
            listening.stop();
        }
    }
    if (!item_->isChecked() || !listeningTime) {
        return;
    }
    // A pass predicted again (the elements read again, a day gone by) ends within a
    // fraction of a second of where it ended before.
    const double end = outlook->pass->end.unixSeconds;
    if (passTakenUp_ && std::fabs(*passTakenUp_ - end) < kSamePassSeconds) {
        return;
    }
    // Recorded even when listening was already active, so the pass counts as taken up and is not
    // started again after the operator stops it.
    passTakenUp_ = end;
    if (!listening.active()) {
        listening.start();
        // Taken from active() after start rather than set to true, so a start that did not take
        // leaves nothing for the panel to stop later.
        startedListening_ = listening.active();
    }
}

}  // namespace selvano
