/*
 * Builds the about window from its form, sets its icon, picture and fonts, and fills the version
 * line.
 */
#include "ui/window/info_window.h"

#include "ui/window/program_pictures.h"
#include "ui/window/window_fonts.h"
#include "ui_info.h"

namespace selvano {

Info::Info() : QWidget(nullptr), ui_(std::make_unique<Ui::Info>()) {
    ui_->setupUi(this);
    setWindowIcon(InfoWindowIcon());
    ui_->Image1->setPixmap(ProgramPicture());

    setFont(SansSerifFont(8.25));
    ui_->Label1->setFont(SansSerifFont(13.5, QFont::Bold));
    ui_->Label8->setFont(SansSerifFont(8.25, QFont::Bold));
    QFont link = SansSerifFont(8.25);
    link.setUnderline(true);
    ui_->Label4->setFont(link);
    ui_->Label5->setFont(link);
    // Runs after every font is set, so each label is fitted with the font it will show.
    for (QLabel* label : findChildren<QLabel*>()) {
        NarrowFontToFit(*label);
    }

    Load();
}

Info::~Info() = default;

void Info::Load() {
    // The version and date constants are inserted as Latin-1 text.
    ui_->Label2->setText(
        tr("Version %1    (%2)")
            .arg(QLatin1StringView(kVersionText), QLatin1StringView(kReleaseDateText)));
}

}  // namespace selvano
