#include "ui/logs/recent_files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include <utility>

namespace selvano {

namespace {

const QString kRecentFilesKey = QStringLiteral("RecentFiles/paths");

// "&1 /home/op/beacon.log": a digit to pick it by keyboard, and an ampersand of the path
// shown as itself rather than as a mnemonic.
QString ItemText(int number, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(u'&', QStringLiteral("&&"));
    return number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(shown)
                       : QStringLiteral("%1 %2").arg(number).arg(shown);
}

}  // namespace

RecentFiles::RecentFiles(QSettings& settings, QMenu* menu, std::function<void(const QString&)> open)
    : settings_(settings), menu_(menu), open_(std::move(open)) {
    FillMenu();
}

void RecentFiles::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = Paths();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    Store(paths.mid(0, kMaxFiles));
}

void RecentFiles::Clear() {
    Store({});
}

QStringList RecentFiles::Paths() const {
    QStringList paths = settings_.value(kRecentFilesKey).toStringList();
    paths.removeAll(QString());
    return paths.mid(0, kMaxFiles);
}

void RecentFiles::Store(const QStringList& paths) {
    settings_.setValue(kRecentFilesKey, paths);
    FillMenu();
}

void RecentFiles::FillMenu() {
    menu_->clear();
    const QStringList paths = Paths();
    // Queued: choosing an item changes the list, and refilling the menu deletes the item
    // that is still being triggered.
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths.at(i);
        QAction* item = menu_->addAction(ItemText(i + 1, path));
        QObject::connect(
            item, &QAction::triggered, menu_, [this, path] { open_(path); }, Qt::QueuedConnection);
    }
    if (!paths.isEmpty()) {
        menu_->addSeparator();
        QAction* clear = menu_->addAction(tr("&Clear Menu"));
        QObject::connect(
            clear, &QAction::triggered, menu_, [this] { Clear(); }, Qt::QueuedConnection);
    }
    menu_->setEnabled(!paths.isEmpty());
}

}  // namespace selvano
