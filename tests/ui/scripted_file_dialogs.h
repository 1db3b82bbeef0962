// File dialogs answered from a script instead of by an operator.
#pragma once

#include <QFileInfo>
#include <QString>

#include <deque>
#include <vector>

#include "ui/window/file_dialogs.h"

namespace selvano {

class ScriptedFileDialogs final : public FileDialogs {
  public:
    struct Dialog {
        QString title;
        QString start;  // the folder, or for a save dialog the suggested path
    };

    QString OpenFileName(QWidget*, const QString& title, const QString& folder,
                         const QString&) override {
        shown.push_back({title, folder});
        return NextAnswer();
    }

    // Like the real dialog, asks before a file that exists is replaced.
    QString SaveFileName(QWidget*, const QString& title, const QString& suggestedPath,
                         const QString&) override {
        shown.push_back({title, suggestedPath});
        const QString path = NextAnswer();
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            askedToReplace.push_back(path);
            if (!replaceExisting) {
                return {};
            }
        }
        return path;
    }

    // The paths the operator chooses, one per dialog; with none left the dialog is
    // cancelled.
    std::deque<QString> answers;
    // The operator's answer when asked whether to replace a file.
    bool replaceExisting = true;

    std::vector<Dialog> shown;
    std::vector<QString> askedToReplace;

  private:
    QString NextAnswer() {
        if (answers.empty()) {
            return {};
        }
        QString path = answers.front();
        answers.pop_front();
        return path;
    }
};

}  // namespace selvano
