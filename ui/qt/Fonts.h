#pragma once

#include "ui/Controls.h"

#include <QFont>
#include <QString>

namespace voidpin {

// Where Debian's fonts-wine puts its Tahoma, which fontconfig does not scan.
inline const QString kTahomaFolder = QStringLiteral("/usr/share/wine/fonts");

// The height of the window font's text cell at 96 dpi that the layout was made for.
inline constexpr int kDesignTextHeight = 13;

// Makes Tahoma regular and bold known to this program. False, with a warning on stderr,
// when a file is missing: the window then falls back to another sans-serif font.
bool registerTahoma(const QString& folder = kTahomaFolder);

// The window's fonts: Tahoma at 11 pixels, the size the layout's metrics assume, drawn
// without smoothing so that every text pixel has exactly its colour.
QFont formFont(Look look);

} // namespace voidpin
