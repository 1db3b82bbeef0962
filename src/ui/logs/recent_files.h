// File > Open Recent: the logs opened or followed last, newest first, kept across runs.
#pragma once

#include <QCoreApplication>

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QSettings;

namespace selvano {

class RecentFiles {
    Q_DECLARE_TR_FUNCTIONS(RecentFiles)

  public:
    static constexpr int kMaxFiles = 8;

    // Fills menu with the files kept in settings; choosing one calls open with its path.
    RecentFiles(QSettings& settings, QMenu* menu, std::function<void(const QString&)> open);

    // Puts path at the top of the list, once; the oldest file beyond kMaxFiles drops off.
    void Add(const QString& path);

    // Empties the list, as the menu's "Clear Menu" item does.
    void Clear();

    // Newest first, as absolute paths.
    QStringList Paths() const;

  private:
    void Store(const QStringList& paths);
    void FillMenu();

    QSettings& settings_;
    QMenu* menu_;
    std::function<void(const QString&)> open_;
};

}  // namespace selvano
