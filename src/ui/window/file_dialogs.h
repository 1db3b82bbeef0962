// File dialogs, behind an interface so that tests can answer them instead of an operator.
#pragma once

#include <QString>

class QWidget;

namespace selvano {

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;

    // The file the operator chooses to read, in a dialog that starts in folder and lists
    // the files that filter names; empty when the operator cancels.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;

    // The file the operator chooses to write, in a dialog that starts at suggestedPath (a
    // folder and a file name); a name typed without a suffix gets the suggested one.
    // Choosing a file that exists asks first whether to replace it; declining counts as
    // cancelling, and cancelling gives an empty path.
    virtual QString SaveFileName(QWidget* parent, const QString& title,
                                 const QString& suggestedPath, const QString& filter) = 0;
};

class QtFileDialogs final : public FileDialogs {
  public:
    QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& suggestedPath,
                         const QString& filter) override;
};

}  // namespace selvano
