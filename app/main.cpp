// Start-up of konwpl and konwpl-eksport: the same window, the edition chosen when the program is
// built. Each program remembers the user's folders and encodings between starts; the first start
// begins at the root of the system drive, from MAZovia to CP-852.
#include <QApplication>
#include <QTranslator>

#include "app/QtTranslation.h"
#include "app/Settings.h"
#include "app/Unit_Main.h"

#ifdef KONWPL_EXPORT_EDITION
constexpr konwpl::Edition kEdition = konwpl::Edition::Export;
#else
constexpr konwpl::Edition kEdition = konwpl::Edition::Standard;
#endif

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The boxes' standard buttons and the lists' column heads speak Polish, as the program's own
    // texts do, whatever the system's language.
    QTranslator qtTexts;
    if (konwpl::LoadPolishQtTranslation(qtTexts)) {
        QApplication::installTranslator(&qtTexts);
    }

    konwpl::RememberForUser(kEdition);
    // The main window creates the About and help windows, hidden, after its own controls.
    Tfrm_Main frm_Main(kEdition);
    frm_Main.show();
    return QApplication::exec();
}
