// Qt's own texts in Polish: the standard buttons of the message boxes ("Tak", "Nie"), the lists'
// column heads ("Nazwa", "Rozmiar"), the folder dialog. The program speaks only Polish, so they
// are Polish whatever the system's language.
#pragma once

class QTranslator;

namespace konwpl {

// Loads Qt's Polish translation into `translator`: from Qt's translations folder where the
// system has it (on Debian, qt6-translations-l10n), else from the copy the program carries
// (":/translations/qtbase_pl.qm"). False where neither is there; Qt then speaks English.
bool LoadPolishQtTranslation(QTranslator& translator);

}  // namespace konwpl
