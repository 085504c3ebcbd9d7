#include "ui/qt/Fonts.h"

#include <QFontDatabase>
#include <QtGlobal>

namespace voidpin {

bool registerTahoma(const QString& folder) {
    bool registered = true;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qWarning("voidpin: cannot load the font %s; the window's text may not fit its labels",
                     qPrintable(path));
            registered = false;
        }
    }
    return registered;
}

QFont formFont(Look look) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(look == Look::BoldFont);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace voidpin
