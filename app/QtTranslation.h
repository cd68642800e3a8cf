// Qt's own texts in the system's language: the standard buttons of the message boxes ("Tak",
// "Nie"), the lists' column heads ("Nazwa", "Rozmiar"), the folder dialog. The program's own
// texts are Polish whatever the system.
#pragma once

class QLocale;
class QTranslator;

namespace konwpl {

// Loads Qt's translation for `locale` into `translator`: from Qt's translations folder where
// the system has one (on Debian, qt6-translations-l10n), else from the copy the program
// carries (":/translations", in a program linked statically with Qt: Polish only). False
// where neither has that language; Qt then speaks English.
bool LoadQtTranslation(QTranslator& translator, const QLocale& locale);

}  // namespace konwpl
