/*
 * Loads Qt's Polish texts for the fixed Polish locale, not the system's.
 */
#include "app/QtTranslation.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace konwpl {

bool LoadPolishQtTranslation(QTranslator& translator) {
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    // The system folder is tried before the bundled resource; the first successful load wins.
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/translations")}) {
        if (translator.load(polish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            return true;
        }
    }
    return false;
}

}  // namespace konwpl
