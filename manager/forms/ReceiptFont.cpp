#include "ReceiptFont.h"

#include "StationText.h"

#include <QFontDatabase>

QFont ReceiptFont(const std::string& name) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!name.empty()) font.setFamily(FromStation(name));
    // The named font may not be installed: keep the fall-back fixed-pitch,
    // receipts are laid out in columns.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}
