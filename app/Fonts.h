// The faces the windows were drawn with, each followed by its metric twin among the free fonts,
// so that captions keep their widths where the Windows faces are missing.
#pragma once

#include <QFont>
#include <QStringList>

namespace konwpl {

inline QFont FontOf(const QStringList& families, QFont::StyleHint hint, int pixels,
                    bool bold = false) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// "MS Sans Serif": every window's own face. On Windows that name is a bitmap font, drawn in a
// few fixed sizes only (at a display scale of 125 % or 150 % the letters come out too small or
// jagged) and in one code page: its TrueType twin, on every Windows, takes its place there.
inline QFont WindowFont(int pixels = 11, bool bold = false) {
#ifdef Q_OS_WIN
    QStringList families{QStringLiteral("Microsoft Sans Serif")};
#else
    QStringList families{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")};
#endif
    families << QStringLiteral("Arial") << QStringLiteral("Liberation Sans");
    return FontOf(families, QFont::SansSerif, pixels, bold);
}

inline QFont ArialFont(int pixels, bool bold = false) {
    return FontOf({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")}, QFont::SansSerif,
                  pixels, bold);
}

// "Lucida Console": the help table is aligned for a fixed pitch.
inline QFont ConsoleFont(int pixels) {
    QFont font = FontOf({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"),
                         QStringLiteral("Liberation Mono")},
                        QFont::TypeWriter, pixels);
    font.setFixedPitch(true);
    return font;
}

}  // namespace konwpl
