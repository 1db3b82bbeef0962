/*
 * Shows the sharing settings in a dialog and reads them back. The constructor fills each field,
 * writing coordinates with a hemisphere letter. Settings parses latitude, longitude and NORAD ID
 * through the same settings-line reader that conf.ini goes through. OK runs TrySave, which closes
 * the dialog only when Settings finds no problem; otherwise the Problems label names every field
 * that failed and the dialog stays open.
 */
#include "ui/share/share_dialog.h"

#include <QPushButton>

#include "settings/settings_lines.h"
#include "ui_share_dialog.h"

namespace selvano {
namespace {

// An absent value gives empty text; otherwise four decimals of the magnitude plus a letter, so
// -33.5 with 'N' and 'S' gives "33.5000S".
QString Degrees(const std::optional<double>& degrees, char positive, char negative) {
    if (!degrees) {
        return {};
    }
    return QString::number(std::abs(*degrees), 'f', 4) +
           QLatin1Char(*degrees < 0 ? negative : positive);
}

// The value of a field read as its settings line reads it, so the dialog and conf.ini
// take the same texts.
template <typename Effect>
std::optional<Effect> Read(const char* key, const QString& text) {
    // For example, key LATITUDE and text " 41.80N " become the line "LATITUDE=41.80N".
    const auto effect = SettingsLineEffect(std::string(key) + "=" + text.trimmed().toStdString());
    if (effect) {
        // A line that parses as a different kind of effect also gives nothing.
        if (const auto* value = std::get_if<Effect>(&*effect)) {
            return *value;
        }
    }
    return std::nullopt;
}

}  // namespace

ShareDialog::ShareDialog(const ShareSettings& settings, const QStringList& refused, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ShareDialog>()) {
    ui_->setupUi(this);
    ui_->ShareOn->setChecked(settings.on);
    QStringList urls;
    for (const std::string& url : settings.urls) {
        urls << QString::fromStdString(url);
    }
    ui_->Servers->setPlainText(urls.join('\n'));
    ui_->CallSign->setText(QString::fromStdString(settings.callSign));
    ui_->Latitude->setText(Degrees(settings.latitude, 'N', 'S'));
    ui_->Longitude->setText(Degrees(settings.longitude, 'E', 'W'));
    ui_->NoradId->setText(settings.noradId ? QString::number(*settings.noradId) : QString());
    ui_->Refused->setPlainText(refused.isEmpty() ? tr("None.") : refused.join('\n'));
    connect(ui_->Buttons, &QDialogButtonBox::accepted, this, &ShareDialog::TrySave);
    connect(ui_->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ShareDialog::~ShareDialog() = default;

std::optional<ShareSettings> ShareDialog::Settings() const {
    ShareSettings settings;
    QStringList problems;
    settings.on = ui_->ShareOn->isChecked();
    // Blank and whitespace-only lines are dropped, so they add no server.
    for (const QString& line : ui_->Servers->toPlainText().split('\n', Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty()) {
            settings.urls.push_back(line.trimmed().toStdString());
        }
    }
    settings.callSign = ui_->CallSign->text().trimmed().toStdString();
    // A call sign problem is collected rather than returned, so it is listed together with any
    // field problems below.
    if (const auto problem = CallSignProblem(settings.callSign)) {
        problems << QString::fromStdString(*problem);
    }
    // An empty box leaves the setting absent and is not a problem; a filled box that did not parse
    // adds what to the problems and leaves into unset.
    const auto field = [&](auto value, const QLineEdit* box, const QString& what, auto& into) {
        if (box->text().trimmed().isEmpty()) {
            return;
        }
        if (!value) {
            problems << what;
        } else {
            into = *value;
        }
    };
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<long> norad;
    const auto lat = Read<SetLatitude>("LATITUDE", ui_->Latitude->text());
    const auto lon = Read<SetLongitude>("LONGITUDE", ui_->Longitude->text());
    const auto id = Read<SetNoradId>("NORAD_ID", ui_->NoradId->text());
    // All three fields are checked before anything is returned, so one message names every
    // unreadable field.
    field(lat ? std::optional(lat->degrees) : std::nullopt, ui_->Latitude,
          tr("the latitude is not one (such as 41.80N or -33.5)"), latitude);
    field(lon ? std::optional(lon->degrees) : std::nullopt, ui_->Longitude,
          tr("the longitude is not one (such as 12.34E or -70.5)"), longitude);
    field(id ? std::optional(id->id) : std::nullopt, ui_->NoradId,
          tr("the NORAD ID is not a positive number"), norad);
    settings.latitude = latitude;
    settings.longitude = longitude;
    settings.noradId = norad;
    if (!problems.isEmpty()) {
        // Replaces any earlier message, so after a second failed OK only the current problems
        // show.
        ui_->Problems->setText(tr("Not saved: %1.").arg(problems.join("; ")));
        return std::nullopt;
    }
    return settings;
}

void ShareDialog::TrySave() {
    // ChooseSettings reads Settings again after accept, from the same fields, so it finds them
    // readable too.
    if (Settings()) {
        accept();
    }
}

}  // namespace selvano
