// File > Sharing...: the operator's sharing settings, and the frames servers refused.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

#include "settings/share_settings.h"

namespace Ui {
class ShareDialog;
}

namespace selvano {

class ShareDialog : public QDialog {
    Q_OBJECT

  public:
    ShareDialog(const ShareSettings& settings, const QStringList& refused, QWidget* parent);
    ~ShareDialog() override;

    // The settings as the operator left them, or nothing while a field cannot be read (the
    // dialog then says which).
    std::optional<ShareSettings> Settings() const;

  private:
    void TrySave();

    std::unique_ptr<Ui::ShareDialog> ui_;
};

}  // namespace selvano
