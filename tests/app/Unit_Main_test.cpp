// The main window: its start state in both editions, the button rows, what the buttons hand to
// the batch driver, a real conversion through the window, the folder boxes' refresh rules,
// sorting, the modal boxes and the general error handler.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "app/MessageBoxes.h"
#include "app/ScreenFit.h"
#include "app/Settings.h"
#include "app/Unit_Main.h"
#include "app/about/Unit_about.h"
#include "app/help/Unit_Help.h"
#include "charset/PlLetters.h"
#include "convert/files/FileError.h"
#include "records/REKORDY.h"
#include "tests/app/WindowTests.h"

using namespace konwpl;
using namespace windowtests;

namespace {

// A screen with room for the window at its designed size, and the frame that Windows 10 draws
// around a window (title bar and resizing borders) at any scale, in the window's own pixels.
const QRect kFullHd(0, 0, 1920, 1040);
// The frame adds 8 pixels left and right, 31 above and 8 below, so a window of 824x627 takes
// 840x666 on the screen, title bar included.
const QMargins kWindows10Frame(8, 31, 8, 8);

// The designed sizes of the two editions. The export edition is larger, so both sizes are checked
// against every screen in fitsTheScreen.
QSize DesignedSize(Edition edition) {
    return edition == Edition::Export ? QSize(845, 673) : QSize(824, 627);
}

}  // namespace

// A Qt Test class in which each private slot is one test. A slot ending in _data fills a table of
// rows with QTest::addColumn and newRow, and the slot of the same name without the suffix runs
// once per row, reading the row with QFETCH. QTEST_MAIN at the end runs the slots in the order
// declared here.
class Unit_Main_test : public QObject {
    Q_OBJECT

private slots:
    void startState_data();
    void startState();
    void buttonRows_data();
    void buttonRows();
    void keyboardOrder_data();
    void keyboardOrder();
    void remembersFoldersAndEncodings();
    void typeButtonReachesBatch_data();
    void typeButtonReachesBatch();
    void secondaryWindows_data();
    void secondaryWindows();
    void convertReadsSelectorsAtEveryCall_data();
    void convertReadsSelectorsAtEveryCall();
    void convertRecordReadsSelectorsAtEveryCall_data();
    void convertRecordReadsSelectorsAtEveryCall();
    void realConversion_data();
    void realConversion();
    void waitCursorWhileBatchRuns();

    void listShowsFilesOfOneFolder();
    void listFollowsItsFolder();
    void listKeepsItsFolderWhileParentsAreRead();
    void refreshKeepsListForSameText_data();
    void refreshKeepsListForSameText();
    void refreshReadsAFolderThatDiffersOnlyInCase();
    void badFolderGivesErrorAndKeepsList_data();
    void badFolderGivesErrorAndKeepsList();
    void enterAppliesFolderBox_data();
    void enterAppliesFolderBox();
    void sameDirButtonCopiesUnappliedText();
    void destinationIsShownFolderNotTypedText();
    void browseDialogSetsBoxAndRefreshes_data();
    void browseDialogSetsBoxAndRefreshes();
    void resizeArrangesLists();
    void fitsTheScreen_data();
    void fitsTheScreen();
    void fittedGeometry_data();
    void fittedGeometry();
    void sortingOneListLeavesTheOther();
    void batchTakesRowsInShownOrder();

    void askShowsModalBox_data();
    void askShowsModalBox();
    void yesNoBoxLeavesOnlyByItsButtons();
    void fullStopRule_data();
    void fullStopRule();
    void programTitle_data();
    void programTitle();
    void batchErrorsReachErrorHandler_data();
    void batchErrorsReachErrorHandler();
};

// One row per edition. The export edition differs in caption, size and the height of the button
// strip, which is 121 against 115.
void Unit_Main_test::startState_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("stripHeight");
    QTest::newRow("standard") << Edition::Standard
                              << QStringLiteral("Konwersja polskich znaków KV720")
                              << QSize(824, 627) << 115;
    QTest::newRow("export") << Edition::Export
                            << QStringLiteral("Konwersja polskich znaków KV720 WERSJA EKSPORT+UE")
                            << QSize(845, 673) << 121;
}

void Unit_Main_test::startState() {
    QFETCH(Edition, edition);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(int, stripHeight);
    Tfrm_Main window(edition);
    // A 1920x1040 area holds even the larger edition with its frame (861x712), so the window keeps
    // its designed size and the size check below can be exact.
    window.PlaceOnScreen(kFullHd, kWindows10Frame);  // room for the designed size

    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.size(), size);
    QCOMPARE(window.pnl_8->height(), stripHeight);
    // Both selectors list kCharsetEntries in the same order and cannot be edited, so only a listed
    // encoding can be chosen.
    for (QComboBox* selector : {window.cbb_1, window.cbb_2}) {
        QStringList entries;
        for (int i = 0; i < selector->count(); ++i) {
            entries << selector->itemText(i);
        }
        QCOMPARE(entries, kCharsetEntries);
        QVERIFY(!selector->isEditable());
    }
    QCOMPARE(window.cbb_1->currentText(), QStringLiteral("MAZovia"));
    QCOMPARE(window.cbb_2->currentText(), QStringLiteral("CP-852"));

    // The root of the system drive: "c:\" in the boxes and "C:\" in the lists on Windows.
    const QString root = QDir::toNativeSeparators(QDir::rootPath());
    // The boxes show the root in lower case and the folder getters return it in upper case. On
    // Windows that gives "c:\" against "C:\". Where the root is "/", both sides are the same text.
    QCOMPARE(window.edt_1->text(), root.toLower());
    QCOMPARE(window.edt_2->text(), root.toLower());
    QCOMPARE(window.SourceFolder(), root.toUpper());
    QCOMPARE(window.DestinationFolder(), root.toUpper());
    // Each list's view and the QFileSystemModel behind it both start at the root path, not at the
    // native-separator form the boxes use.
    for (QTableView* list : {window.lv_1, window.lv_2}) {
        QCOMPARE(list->rootIndex().data(QFileSystemModel::FilePathRole).toString(),
                 QDir::rootPath());
        QCOMPARE(FilesOf(list)->rootPath(), QDir::rootPath());
    }
    // The about and help windows exist from the start but stay hidden until their buttons are
    // pressed.
    QCOMPARE(window.frm_about->isVisible(), false);
    QCOMPARE(window.frm_Pomoc->isVisible(), false);
}

// The captions per row as seen on screen. The standard edition has 8, 8 and 7 buttons; the export
// edition has 7, 8 and 7, with no "Cały katalog…" in the strip.
void Unit_Main_test::buttonRows_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("standard") << Edition::Standard
                              << QList<QStringList>{
                                     {"Sprzedaż", "Noty korygujące", "Wyroby", "Zakupy",
                                      "Operacje bankowe", "Adresy", "Konwersja binarna",
                                      "BEZ KONWERSJI"},
                                     {"Korekty sprzedaży", "Magazyn", "Reklamacje", "KP, KW",
                                      "Rej. Rap. Kasowego", "Konfiguracja", "O programie ...",
                                      "Cały katalog…"},
                                     {"Generator faktur", "Zamówienia", "PZ,WZ,MM,PW", "Banki",
                                      "Przekazy pieniężne", "Remanent", "POMOC"}};
    QTest::newRow("export") << Edition::Export
                            << QList<QStringList>{
                                   {"Sprzedaż", "Noty korygujące", "Wyroby.REK", "Zakupy",
                                    "Przekazy pieniężne (np.pbank.rek)", "Adresy", "BEZ KONWERSJI"},
                                   {"Korekty sprzedaży", "Towar.REK", "Reklamacje", "KP, KW",
                                    "Kasa.REK", "KV720.CNF", "Konwersja binarna",
                                    "O programie ..."},
                                   {"Szablon.REK", "Zamówienia", "PZ,WZ,MM,PW", "Banki.REK",
                                    "Oper.bankowe (dla banków w Banki.REK)", "Remanent (*.rem)",
                                    "POMOC"}};
}

// The rows as the user sees them: buttons grouped by their height in the window, left to right.
void Unit_Main_test::buttonRows() {
    QFETCH(Edition, edition);
    QFETCH(QList<QStringList>, rows);
    auto window = NewWindow(edition);

    // std::map keeps its keys sorted, so the outer map yields rows top to bottom and each inner
    // map yields buttons left to right. A button whose y differs by even one pixel from its
    // neighbours forms a row of its own, and the comparison fails.
    std::map<int, std::map<int, QPushButton*>> shown;
    for (QPushButton* button :
         window->pnl_8->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        shown[button->y()][button->x()] = button;
    }
    QList<QStringList> captions;
    for (const auto& [y, row] : shown) {
        QStringList line;
        for (const auto& [x, button] : row) {
            line << button->text();
            // Only "BEZ KONWERSJI" and "POMOC" are bold; every other button must not be.
            const bool bold = button->text() == "BEZ KONWERSJI" || button->text() == "POMOC";
            QCOMPARE(button->font().bold(), bold);
            // geometry().right() is x + width - 1, so this holds exactly when the button's last
            // pixel column lies inside the strip.
            QVERIFY2(button->geometry().right() < window->pnl_8->width(),
                     qPrintable(button->text()));
        }
        captions << line;
    }
    QCOMPARE(captions, rows);
}

void Unit_Main_test::keyboardOrder_data() {
    QTest::addColumn<Edition>("edition");
    QTest::newRow("standard") << Edition::Standard;
    QTest::newRow("export") << Edition::Export;
}

// The source side, the destination side, the selectors, then the buttons row by row.
void Unit_Main_test::keyboardOrder() {
    QFETCH(Edition, edition);
    auto window = NewWindow(edition);
    // The controls before the button grid, in the order Tab should visit them.
    QList<QWidget*> expected{window->edt_1,          window->btn_SourceChange,
                             window->lv_1,           window->edt_2,
                             window->btn_DestChange, window->btn_1,
                             window->lv_2,           window->cbb_1,
                             window->cbb_2};
    // The export edition's rows are full: "Cały katalog…" follows the target encoding there.
    if (edition == Edition::Export) {
        // btn_Katalog is added here, outside the grid. The grid below holds only direct children
        // of pnl_8, and a second entry for it would make the lists differ.
        expected << window->btn_Katalog;
    }
    QList<QPushButton*> grid =
        window->pnl_8->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    // std::pair compares y first and x only on a tie, which orders the grid row by row and left to
    // right within a row.
    std::sort(grid.begin(), grid.end(), [](const QPushButton* a, const QPushButton* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    for (QPushButton* button : grid) {
        expected << button;
    }

    QList<QWidget*> order;
    QWidget* widget = window->edt_1;
    // Walks the focus chain from edt_1 until it comes back round to edt_1. Only widgets that take
    // focus by Tab and are visible are kept, because the chain also holds widgets Tab skips.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible()) {
            order << widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget != window->edt_1);
    QCOMPARE(order, expected);
}

void Unit_Main_test::typeButtonReachesBatch_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("type");
    // The object name of each batch button and the document type its click must hand to the batch
    // driver. All 20 names must exist in both editions, since the test clicks the result of
    // findChild directly.
    const std::pair<const char*, TTypDokumentu> buttons[] = {
        {"btn_Copy", tdNone},
        {"btn_Sprzedaz", tdSprzedaz},
        {"btn_KorektySp", tdSpKorekta},
        {"btn_Generator", tdGenerator},
        {"btn_Nota", tdNota},
        {"btn_Magazyn", tdMagazyn},
        {"btn_Wyroby", tdWyroby},
        {"btn_Zam", tdZam},
        {"btn_Reklamacje", tdReklam},
        {"btn_PZ", tdRuch},
        {"btn_Zakupy", tdZakup},
        {"btn_KPKW", tdKpKw},
        {"btn_Banki", tdBanki},
        {"btn_OperBanki", tdOperBanki},
        {"btn_RRK", tdRRK},
        {"btn_Przekazy", tdPrzekazy},
        {"btn_Adresy", tdAdresy},
        {"btn_Konfig", tdKonfig},
        {"btn_Remanent", tdRemanent},
        {"btn_KonwBin", tdCalyPlik},
    };
    // 20 buttons times 2 editions gives 40 rows, named for example "standard btn_Copy" or "export
    // btn_KonwBin".
    for (const auto& [edition, tag] :
         {std::pair{Edition::Standard, "standard"}, std::pair{Edition::Export, "export"}}) {
        for (const auto& [button, type] : buttons) {
            // The type goes into the row as an int, and the test compares it as an int too.
            QTest::addRow("%s %s", tag, button) << edition << QString(button) << int(type);
        }
    }
}

void Unit_Main_test::typeButtonReachesBatch() {
    QFETCH(Edition, edition);
    QFETCH(QString, button);
    QFETCH(int, type);
    Tfrm_Main window(edition);
    Recorder recorder;
    // The recorder's runner stands in for the batch driver, so a click records the request it
    // would have received instead of converting anything.
    window.SetBatchRunner(recorder.runner());

    window.findChild<QPushButton*>(button)->click();

    QCOMPARE(recorder.requests.size(), std::size_t{1});
    QCOMPARE(int(recorder.requests[0].type), type);
    QCOMPARE(recorder.requests[0].edition, edition);
    // Nothing is selected in lv_1 of a fresh window, so the request carries no source files.
    QVERIFY(recorder.requests[0].sources.empty());
}

void Unit_Main_test::secondaryWindows_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("O programie") << "btn_O"
                                 << "frm_about";
    QTest::newRow("POMOC") << "btn_Pomoc"
                           << "frm_Pomoc";
}

// Each button shows the same window modally, every time.
void Unit_Main_test::secondaryWindows() {
    QFETCH(QString, button);
    QFETCH(QString, window);
    Tfrm_Main main(Edition::Standard);
    Recorder recorder;
    main.SetBatchRunner(recorder.runner());
    QList<QWidget*> shown;
    // Clicking runs the dialog modally and does not return until the dialog closes. A single-shot
    // timer queued before each click therefore fires inside the dialog's event loop, records the
    // active modal widget and accepts it, which lets the click return. Two rounds check that the
    // same dialog object is shown each time.
    for (int time = 0; time < 2; ++time) {
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            shown << dialog;
            if (dialog != nullptr) {
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        main.findChild<QPushButton*>(button)->click();
    }
    // The shown dialog must be the window's child with the given object name, not a new dialog
    // made per click.
    QWidget* expected = main.findChild<QDialog*>(window);
    QVERIFY(expected != nullptr);
    QCOMPARE(shown, (QList<QWidget*>{expected, expected}));
    // These two buttons open windows only; they must never reach the batch runner.
    QVERIFY(recorder.requests.empty());
}

// Selector indexes against the encodings they stand for: 0 is CP-852, 1 is MAZovia and 2 is
// WIN1250, as the row names show. The last row converts CP-852 to itself, which must leave the
// bytes as they were.
void Unit_Main_test::convertReadsSelectorsAtEveryCall_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<PlCharset>("from");
    QTest::addColumn<PlCharset>("to");
    QTest::newRow("MAZovia->CP-852") << 1 << 0 << PlCharset::Mazovia << PlCharset::CP852;
    QTest::newRow("WIN1250->MAZovia") << 2 << 1 << PlCharset::Win1250 << PlCharset::Mazovia;
    QTest::newRow("CP-852->WIN1250") << 0 << 2 << PlCharset::CP852 << PlCharset::Win1250;
    QTest::newRow("CP-852->CP-852") << 0 << 0 << PlCharset::CP852 << PlCharset::CP852;
}

// The window is made first and the selectors are set afterwards. The conversion therefore has to
// take the encodings from the selectors when Convert is called, not from the state at
// construction.
void Unit_Main_test::convertReadsSelectorsAtEveryCall() {
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(PlCharset, from);
    QFETCH(PlCharset, to);
    Tfrm_Main window(Edition::Standard);
    const QString text = QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ");

    window.cbb_1->setCurrentIndex(source);
    window.cbb_2->setCurrentIndex(target);
    QByteArray bytes = Encode(text, from);
    // The span points into the QByteArray's own buffer, so Convert changes bytes in place; the
    // same array is then compared with the text encoded in the target set.
    window.Convert({reinterpret_cast<std::uint8_t*>(bytes.data()), std::size_t(bytes.size())});
    QCOMPARE(bytes, Encode(text, to));
}

void Unit_Main_test::convertRecordReadsSelectorsAtEveryCall_data() {
    // Reuses the four encoding pairs of the single-text test, so both tests cover the same cases.
    convertReadsSelectorsAtEveryCall_data();
}

// The text values of one record, handed over at once, are each converted with the selectors as
// they stand at the call.
void Unit_Main_test::convertRecordReadsSelectorsAtEveryCall() {
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(PlCharset, from);
    QFETCH(PlCharset, to);
    Tfrm_Main window(Edition::Standard);
    const QString first = QStringLiteral("Zażółć gęślą jaźń");
    const QString second = QStringLiteral("ŁÓDŹ");

    window.cbb_1->setCurrentIndex(source);
    window.cbb_2->setCurrentIndex(target);
    QByteArray a = Encode(first, from);
    QByteArray b = Encode(second, from);
    // Two separate buffers are passed in one TextValues call. Both must come out converted, each
    // in place and with the same encodings.
    const std::span<std::uint8_t> texts[] = {
        {reinterpret_cast<std::uint8_t*>(a.data()), std::size_t(a.size())},
        {reinterpret_cast<std::uint8_t*>(b.data()), std::size_t(b.size())}};
    window.Convert(konwpl::TextValues(texts));
    QCOMPARE(a, Encode(first, to));
    QCOMPARE(b, Encode(second, to));
}

void Unit_Main_test::realConversion_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("converted");
    // Yes lets the run replace the existing destination file; No must leave that file's bytes as
    // they were.
    QTest::newRow("overwrite: Yes") << QMessageBox::Yes << true;
    QTest::newRow("overwrite: No") << QMessageBox::No << false;
}

// Two address records with Mazovia letters, selected in lv_1, converted by "Adresy" into the
// folder lv_2 shows, over a file of the same name after the question.
void Unit_Main_test::realConversion() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, converted);
    PolishFolder source;
    PolishFolder destination;
    const QString first = QStringLiteral("Zażółć gęślą jaźń");
    const QString last = QStringLiteral("ŚĆ ŻŹ Ń");
    const QString other = QStringLiteral("Łódź, ul. Źródlana");
    // Two address records built with Mazovia letters, joined into one file as the source.
    const QByteArray mazovia = AddressRecord(first, last, PlCharset::Mazovia) +
                               AddressRecord(other, last, PlCharset::Mazovia);
    // Inside a field only the text is converted; the bytes after it stay Mazovia.
    const QByteArray expected =
        AddressRecord(first, last, PlCharset::CP852) + AddressRecord(other, last, PlCharset::CP852);
    WriteFile(source.filePath("ADRESY.REK"), mazovia);
    // A second file that stays unselected; the final check shows it is never copied to the
    // destination.
    WriteFile(source.filePath("INNY.REK"), QByteArray(557, 'x'));
    const QByteArray older("an older file");
    // An ADRESY.REK already exists at the destination, so the run must ask before writing over it.
    WriteFile(destination.filePath("ADRESY.REK"), older);

    auto window = NewWindow(Edition::Standard);
    Apply(window->edt_1, window->btn_SourceChange, source.path());
    Apply(window->edt_2, window->btn_DestChange, destination.path());
    // QFileSystemModel reads a folder in the background, so the test waits for the rows before
    // selecting one.
    QVERIFY(WaitForNames(window->lv_1, {"ADRESY.REK", "INNY.REK"}));
    SelectRows(window->lv_1, {"ADRESY.REK"});

    // The answerer gives the listed answer to the next box and records what that box showed.
    BoxAnswerer answerer({answer});
    window->btn_Adresy->click();

    // Exactly one box appears: the overwrite question, with a warning icon, Yes and No, and text
    // ending in the file name and the question on a second line.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].caption, QStringLiteral("Pytanie zasadnicze"));
    QCOMPARE(answerer.seen()[0].icon, QMessageBox::Warning);
    QCOMPARE(answerer.seen()[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(answerer.seen()[0].text.endsWith(
        QStringLiteral("ADRESY.REK już istnieje!\nCzy na pewno go nadpisać?!")));
    // With Yes the destination holds the converted records. With No it still holds the older
    // bytes. The source file is untouched in both cases.
    QCOMPARE(ReadFile(destination.filePath("ADRESY.REK")), converted ? expected : older);
    QCOMPARE(ReadFile(source.filePath("ADRESY.REK")), mazovia);
    QVERIFY(!QFile::exists(destination.filePath("INNY.REK")));
}

void Unit_Main_test::waitCursorWhileBatchRuns() {
    Tfrm_Main window(Edition::Standard);
    Qt::CursorShape during = Qt::ArrowCursor;
    // A runner that records the cursor while it runs and then asks one question through the dialog
    // it was handed, so both cursor states can be checked.
    window.SetBatchRunner([&](const BatchRequest&, UserDialog& dialog, ConvertText&,
                              BatchProgress&) {
        during = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                                : Qt::ArrowCursor;
        dialog.Ask("Pytanie", "Błąd", DialogIcon::Warning, DialogButtons::Ok, DialogTopic::Message);
        return BatchReport{};
    });
    BoxAnswerer answerer;
    window.btn_Adresy->click();

    // During the run the override cursor is the wait cursor, but the box is answered with the
    // arrow. Once the click returns, no override cursor is left on the application's stack.
    QCOMPARE(during, Qt::WaitCursor);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].cursor, Qt::ArrowCursor);  // a box is answered with the arrow
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void Unit_Main_test::listShowsFilesOfOneFolder() {
    // Six files and one subfolder. The list must show the hidden file and the backup, but neither
    // the subfolder nor the two files a conversion keeps beside its destination.
    PolishFolder folder;
    WriteFile(folder.filePath("B.REK"), "b");
    WriteFile(folder.filePath(".ukryty"), "h");
    WriteFile(folder.filePath("a.rek"), "a");
    WriteFile(folder.filePath("B.REKtemp08"), "b");  // a backup is the user's
    // What a conversion keeps beside its destination is not.
    WriteFile(folder.filePath(".B.REK.konwpl-new"), "n");
    WriteFile(folder.filePath(".a.rek.konwpl-old"), "o");
    QVERIFY(QDir(folder.path()).mkdir("KATALOG"));
    auto window = NewWindow();

    Apply(window->edt_1, window->btn_SourceChange, folder.path());

    QVERIFY(WaitForNames(window->lv_1, {".ukryty", "a.rek", "B.REK", "B.REKtemp08"}));
    // The name column is 130 pixels wide, the size column 70, and the third column is hidden.
    QCOMPARE(window->lv_1->columnWidth(0), 130);
    QCOMPARE(window->lv_1->columnWidth(1), 70);
    QVERIFY(window->lv_1->isColumnHidden(2));
    QCOMPARE(window->lv_1->showGrid(), true);
    // Several whole rows can be selected at once, which is how a batch of several files is chosen.
    QCOMPARE(window->lv_1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(window->lv_1->selectionBehavior(), QAbstractItemView::SelectRows);
    // The inactive highlight colour equals the active one, so a selection looks the same after the
    // list loses focus, for example when a button is pressed.
    const QPalette palette = window->lv_1->palette();
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
             palette.color(QPalette::Active, QPalette::Highlight));
}

void Unit_Main_test::listFollowsItsFolder() {
    PolishFolder folder;
    WriteFile(folder.filePath("A.REK"), "a");
    auto window = NewWindow();
    Apply(window->edt_2, window->btn_DestChange, folder.path());
    QVERIFY(WaitForNames(window->lv_2, {"A.REK"}));

    // Files added or removed after the folder was applied show up without another refresh, because
    // the model watches the folder.
    WriteFile(folder.filePath("B.REK"), "b");
    QVERIFY(WaitForNames(window->lv_2, {"A.REK", "B.REK"}));
    QVERIFY(QFile::remove(folder.filePath("A.REK")));
    QVERIFY(WaitForNames(window->lv_2, {"B.REK"}));
    // A run's lock comes and goes while a question is open: never a row, the rows stay put.
    WriteFile(folder.filePath(".C.REK.konwpl-lock"), "");
    WriteFile(folder.filePath("C.REK"), "c");
    QVERIFY(WaitForNames(window->lv_2, {"B.REK", "C.REK"}));
    QVERIFY(QFile::remove(folder.filePath(".C.REK.konwpl-lock")));
    QTest::qWait(200);
    QCOMPARE(ShownNames(window->lv_2), (QStringList{"B.REK", "C.REK"}));
}

// A folder applied while its parent is still being read stays the list's folder once the
// parent's entries, the folder among them, have come in.
void Unit_Main_test::listKeepsItsFolderWhileParentsAreRead() {
    PolishFolder parent;
    QVERIFY(QDir(parent.path()).mkdir("DANE"));
    WriteFile(parent.filePath("INNY.REK"), "i");
    WriteFile(parent.filePath("DANE/ADRESY.REK"), "a");
    auto window = NewWindow();
    // Three rounds of applying the parent and then DANE to both sides in quick succession. The
    // parent's entries may still be arriving when DANE is applied, and each round must still end
    // with both lists on DANE.
    for (int time = 0; time < 3; ++time) {
        Apply(window->edt_1, window->btn_SourceChange, parent.path());
        QVERIFY(WaitForNames(window->lv_1, {"INNY.REK"}));  // DANE is a folder: no row
        Apply(window->edt_1, window->btn_SourceChange, parent.filePath("DANE"));
        Apply(window->edt_2, window->btn_DestChange, parent.path());
        Apply(window->edt_2, window->btn_DestChange, parent.filePath("DANE"));
        QVERIFY(WaitForNames(window->lv_1, {"ADRESY.REK"}));
        QVERIFY(WaitForNames(window->lv_2, {"ADRESY.REK"}));
        // A further 100 ms lets any late entries from the parent come in. The lists must still
        // show only DANE's file afterwards.
        QTest::qWait(100);
        QCOMPARE(ShownNames(window->lv_1), QStringList{"ADRESY.REK"});
        QCOMPARE(ShownNames(window->lv_2), QStringList{"ADRESY.REK"});
    }
}

void Unit_Main_test::refreshKeepsListForSameText_data() {
    QTest::addColumn<bool>("upperCase");
    QTest::newRow("unchanged text") << false;
    // Where letter case tells folders apart, such a text names another folder (see below).
    if (QFileInfo::exists(QDir::tempPath().toUpper())) {
        QTest::newRow("letters A to Z in other case") << true;
    }
}

// Where letter case tells folders apart, a text in other case names another folder, and the
// list shows that one.
void Unit_Main_test::refreshReadsAFolderThatDiffersOnlyInCase() {
    PolishFolder folder;
    // Creating "KV" beside "kv" fails where letter case is ignored, and then the test is skipped.
    QDir(folder.path()).mkdir("kv");
    if (!QDir(folder.path()).mkdir("KV")) {
        QSKIP("this file system ignores letter case");
    }
    WriteFile(folder.filePath("kv/A.REK"), "a");
    WriteFile(folder.filePath("KV/B.REK"), "b");
    auto window = NewWindow();
    Apply(window->edt_2, window->btn_DestChange, folder.filePath("kv"));
    QVERIFY(WaitForNames(window->lv_2, {"A.REK"}));

    // Applying "KV" after "kv" must read the other folder, not be treated as the same text. The
    // destination getter returns the path spelt as "KV".
    Apply(window->edt_2, window->btn_DestChange, folder.filePath("KV"));
    QVERIFY(WaitForNames(window->lv_2, {"B.REK"}));
    QCOMPARE(window->DestinationFolder(), BoxText(folder.filePath("KV")));
}

// Not read again: the selection stays and the model is not pointed anywhere; the widths are
// still put back.
void Unit_Main_test::refreshKeepsListForSameText() {
    QFETCH(bool, upperCase);
    PolishFolder folder;
    WriteFile(folder.filePath("A.REK"), "a");
    auto window = NewWindow();
    Apply(window->edt_1, window->btn_SourceChange, folder.path());
    QVERIFY(WaitForNames(window->lv_1, {"A.REK"}));
    SelectRows(window->lv_1, {"A.REK"});
    window->lv_1->setColumnWidth(0, 40);
    window->lv_1->setColumnWidth(1, 20);
    // Each re-read points the model at a root and emits rootPathChanged, so a count of 0 shows the
    // folder was not read again.
    QSignalSpy rereads(FilesOf(window->lv_1), &QFileSystemModel::rootPathChanged);

    const QString text = BoxText(folder.path());
    QString typed = text;
    if (upperCase) {
        for (QChar& letter : typed) {
            // Only the ASCII letters a to z are raised to upper case; any other character keeps
            // its case. On a file system that ignores case, the result names the same folder.
            if (letter >= u'a' && letter <= u'z') {
                letter = letter.toUpper();
            }
        }
    }
    window->edt_1->setText(typed);
    // The column widths were narrowed to 40 and 20 before this click. The refresh puts them back
    // to 130 and 70 even though nothing is re-read. The getter keeps the text first applied, not
    // the re-cased one, and the one selected row stays selected.
    window->btn_SourceChange->click();

    QCOMPARE(rereads.count(), 0);
    QCOMPARE(window->SourceFolder(), text);
    QCOMPARE(window->SelectedSources().size(), std::size_t{1});
    QCOMPARE(window->lv_1->columnWidth(0), 130);
    QCOMPARE(window->lv_1->columnWidth(1), 70);
}

void Unit_Main_test::badFolderGivesErrorAndKeepsList_data() {
    QTest::addColumn<bool>("destination");
    QTest::newRow("source box") << false;
    QTest::newRow("destination box") << true;
}

void Unit_Main_test::badFolderGivesErrorAndKeepsList() {
    QFETCH(bool, destination);
    PolishFolder folder;
    WriteFile(folder.filePath("A.REK"), "a");
    // A subfolder that is never created, so applying it must fail.
    const QString missing = BoxText(folder.filePath("nie ma"));
    auto window = NewWindow();
    QLineEdit* box = destination ? window->edt_2 : window->edt_1;
    QPushButton* refresh = destination ? window->btn_DestChange : window->btn_SourceChange;
    QTableView* list = destination ? window->lv_2 : window->lv_1;
    Apply(box, refresh, folder.path());
    QVERIFY(WaitForNames(list, {"A.REK"}));

    BoxAnswerer answerer;
    Apply(box, refresh, missing);

    // One Critical box with only OK, captioned with the program title. The text ends in a
    // quotation mark, so no full stop is added (compare the fullStopRule rows).
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("Error setting path: \"%1\"").arg(missing));
    QCOMPARE(answerer.seen()[0].caption, ProgramTitle());
    QCOMPARE(answerer.seen()[0].icon, QMessageBox::Critical);
    QCOMPARE(answerer.seen()[0].buttons, QMessageBox::Ok);
    // The box keeps the failing text, while the folder getter and the list stay on the last folder
    // that was applied successfully.
    QCOMPARE(box->text(), missing);
    QCOMPARE(destination ? window->DestinationFolder() : window->SourceFolder(),
             BoxText(folder.path()));
    QCOMPARE(ShownNames(list), QStringList{"A.REK"});
}

void Unit_Main_test::enterAppliesFolderBox_data() {
    QTest::addColumn<bool>("destination");
    QTest::newRow("Enter in edt_1") << false;
    QTest::newRow("Enter in edt_2") << true;
}

void Unit_Main_test::enterAppliesFolderBox() {
    QFETCH(bool, destination);
    PolishFolder folder;
    auto window = NewWindow();
    QLineEdit* box = destination ? window->edt_2 : window->edt_1;
    // Typed only: the text sits in the box but has not been applied.
    box->setText(BoxText(folder.path()));

    Recorder recorder;
    window->SetBatchRunner(recorder.runner());
    // Return on a focused batch button presses that button. The one recorded request shows this,
    // and both folders are still the root, so the typed text was not applied.
    QTest::keyClick(window->btn_Adresy, Qt::Key_Return);  // presses the button, applies nothing
    QCOMPARE(recorder.requests.size(), std::size_t{1});
    QCOMPARE(window->SourceFolder(), QDir::toNativeSeparators(QDir::rootPath()));
    QCOMPARE(window->DestinationFolder(), QDir::toNativeSeparators(QDir::rootPath()));
    // Return inside the box applies that box alone; the folder on the other side stays the root.
    QTest::keyClick(box, Qt::Key_Return);

    QCOMPARE(destination ? window->DestinationFolder() : window->SourceFolder(),
             BoxText(folder.path()));
    QCOMPARE(destination ? window->SourceFolder() : window->DestinationFolder(),
             QDir::toNativeSeparators(QDir::rootPath()));
}

void Unit_Main_test::sameDirButtonCopiesUnappliedText() {
    PolishFolder folder;
    auto window = NewWindow();
    QCOMPARE(window->btn_1->text(), QStringLiteral("Ustaw ten sam DIR co źródłowy"));
    // Only typed in edt_1; the source itself stays the root.
    window->edt_1->setText(BoxText(folder.path()));  // typed, not applied

    // The button copies the source box's text, applied or not, into edt_2 and applies it as the
    // destination. The source folder is left as it was.
    window->btn_1->click();

    QCOMPARE(window->edt_2->text(), BoxText(folder.path()));
    QCOMPARE(window->DestinationFolder(), BoxText(folder.path()));
    QCOMPARE(window->SourceFolder(), QDir::toNativeSeparators(QDir::rootPath()));
}

void Unit_Main_test::destinationIsShownFolderNotTypedText() {
    PolishFolder shown;
    PolishFolder typed;
    WriteFile(shown.filePath("A.REK"), "a");
    auto window = NewWindow();
    Recorder recorder;
    window->SetBatchRunner(recorder.runner());
    Apply(window->edt_1, window->btn_SourceChange, shown.path());
    Apply(window->edt_2, window->btn_DestChange, shown.path());
    QVERIFY(WaitForNames(window->lv_1, {"A.REK"}));
    SelectRows(window->lv_1, {"A.REK"});
    // New text typed into edt_2 but not applied; the run must not use it.
    window->edt_2->setText(BoxText(typed.path()));

    window->btn_Sprzedaz->click();

    QCOMPARE(recorder.requests.size(), std::size_t{1});
    // The request takes the folder lv_2 shows, and the sources are full paths of the rows selected
    // in lv_1.
    QCOMPARE(QString::fromStdU16String(recorder.requests[0].destDir.u16string()),
             BoxText(shown.path()));
    QCOMPARE(recorder.requests[0].sources, std::vector<std::filesystem::path>{std::filesystem::path(
                                               BoxText(shown.filePath("A.REK")).toStdU16String())});
}

void Unit_Main_test::browseDialogSetsBoxAndRefreshes_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed: the folder chosen") << true;
    QTest::newRow("cancelled: the folder it started in") << false;
}

void Unit_Main_test::browseDialogSetsBoxAndRefreshes() {
    QFETCH(bool, confirm);
    PolishFolder start;
    PolishFolder chosen;
    auto window = NewWindow();
    window->edt_1->setText(BoxText(start.path()));  // typed, not applied
    // The file dialog also runs modally inside trigger(). A 10 ms repeating timer polls until a
    // visible QFileDialog is the active modal widget, stops itself, notes the folder the dialog
    // opened in, and then either picks the chosen folder and accepts or rejects.
    QString startedIn;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        answer.stop();
        startedIn = dialog->directory().absolutePath();
        if (confirm) {
            dialog->setDirectory(chosen.path());
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });
    answer.start(10);

    // The browse action is found by object name among edt_1's children.
    window->edt_1->findChild<QAction*>("edt_1Browse")->trigger();

    // The dialog opens in the folder typed in the box, even though that text was never applied.
    QCOMPARE(startedIn, QDir(start.path()).absolutePath());
    // Confirming applies the chosen folder. Cancelling still applies the folder the dialog started
    // in, so the box and the source folder agree afterwards.
    const QString expected = BoxText(confirm ? chosen.path() : start.path());
    QCOMPARE(window->edt_1->text(), expected);
    QCOMPARE(window->SourceFolder(), expected);
}

void Unit_Main_test::fitsTheScreen_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QRect>("available");
    // Every scale that Windows offers for the two commonest screens, the taskbar (40 pixels at
    // any scale) at the bottom; in the window's own pixels, as Qt counts them.
    struct Screen {
        int width;
        int height;
        std::vector<int> percents;
    };
    // The 1366x768 screen gets three scales and the 1920x1080 screen gets four, so each edition
    // has 7 rows and there are 14 rows in all.
    const Screen screens[] = {{1366, 768, {100, 125, 150}}, {1920, 1080, {100, 125, 150, 175}}};
    for (const auto& [edition, tag] :
         {std::pair{Edition::Standard, "standard"}, std::pair{Edition::Export, "export"}}) {
        for (const Screen& screen : screens) {
            for (const int percent : screen.percents) {
                // Integer division turns physical pixels into the window's own. At 125% the
                // 1366x768 screen becomes 1092 by 614 - 40 = 574, the same area as the "too low"
                // row of fittedGeometry.
                const QRect available(0, 0, screen.width * 100 / percent,
                                      screen.height * 100 / percent - 40);
                QTest::addRow("%s, %dx%d at %d%%", tag, screen.width, screen.height, percent)
                    << edition << available;
            }
        }
    }
}

// The whole window, title bar included, inside the screen's available area and centred in it,
// at its designed size or smaller; made smaller, only the lists give way: every other control
// keeps its size and stands inside the window.
void Unit_Main_test::fitsTheScreen() {
    QFETCH(Edition, edition);
    QFETCH(QRect, available);
    auto window = NewWindow(edition);
    // Collects the sizes of the visible buttons, combo boxes, line edits and labels, leaving out
    // anything inside the status bar. These are the controls that must not shrink when the window
    // is fitted.
    const auto controls = [&] {
        std::map<QWidget*, QSize> sizes;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool kept = qobject_cast<QAbstractButton*>(control) ||
                              qobject_cast<QComboBox*>(control) ||
                              qobject_cast<QLineEdit*>(control) || qobject_cast<QLabel*>(control);
            if (kept && control->isVisibleTo(window.get()) &&
                !window->scb_Status->isAncestorOf(control)) {
                sizes[control] = control->size();
            }
        }
        return sizes;
    };
    window->PlaceOnScreen(kFullHd, kWindows10Frame);
    // Geometry changes take effect through events, so QTRY_ polls until the window on the full-HD
    // area has its designed size. Its control sizes and list height then serve as the reference.
    QTRY_COMPARE(window->size(), DesignedSize(edition));
    const std::map<QWidget*, QSize> designed = controls();
    const int listHeight = window->lv_1->height();

    window->PlaceOnScreen(available, kWindows10Frame);
    // Waits until the second placement has taken effect. The layout is then activated and events
    // processed so the children's sizes match the new window size.
    QTRY_VERIFY(window->size().width() <= DesignedSize(edition).width() &&
                window->size().height() <= DesignedSize(edition).height() &&
                window->pos() != QPoint(kWindows10Frame.left(), kWindows10Frame.top()));
    window->layout()->activate();
    QApplication::processEvents();

    // The outer rectangle is the window's geometry plus the frame, which is what must fit in the
    // available area.
    const QRect outer = window->geometry().marginsAdded(kWindows10Frame);
    QVERIFY2(available.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(outer.x())
                                                       .arg(outer.y())
                                                       .arg(outer.width())
                                                       .arg(outer.height())));
    // Centred to within one pixel: an odd leftover cannot be split evenly. For example, 1092 - 840
    // = 252 leaves 126 on each side.
    QVERIFY(qAbs((outer.left() - available.left()) - (available.right() - outer.right())) <= 1);
    QVERIFY(qAbs((outer.top() - available.top()) - (available.bottom() - outer.bottom())) <= 1);
    // The expected size is the designed size capped by the area less the frame. For 1092x574 the
    // area less the frame is 1076x535, so the window becomes 824x535.
    QCOMPARE(window->size(),
             DesignedSize(edition).boundedTo(available.size().shrunkBy(kWindows10Frame)));
    const std::map<QWidget*, QSize> fitted = controls();
    for (const auto& [control, size] : designed) {
        const QString name = control->objectName();
        QVERIFY2(fitted.contains(control), qPrintable(name));
        // Labels and boxes that fill their row may be narrower, never lower.
        if (qobject_cast<QLabel*>(control) || qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(fitted.at(control).height(), size.height());
        } else {
            QCOMPARE(fitted.at(control), size);
        }
        const QRect place(control->mapTo(window.get(), QPoint()), control->size());
        QVERIFY2(window->rect().contains(place), qPrintable(name));
    }
    // The lists still show a few rows.
    for (QTableView* list : {window->lv_1, window->lv_2}) {
        QVERIFY(list->height() <= listHeight);
        // Even at the smallest fitted height, each list's viewport holds at least four rows of the
        // default row height.
        QVERIFY(list->viewport()->height() >= 4 * list->verticalHeader()->defaultSectionSize());
    }
}

void Unit_Main_test::fittedGeometry_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("geometry");
    const QMargins frame = kWindows10Frame;
    // With room to spare the outer 840x666 is centred: (1920 - 840) / 2 = 540 plus the left frame
    // 8 gives 548, and (1040 - 666) / 2 = 187 plus the top frame 31 gives 218.
    QTest::newRow("room to spare: designed size, centred")
        << QRect(0, 0, 1920, 1040) << QRect(548, 218, 824, 627);
    // An area with negative x and offset y. (1366 - 840) / 2 = 263 across and (728 - 666) / 2 = 31
    // down, each added to the area's origin and the frame.
    QTest::newRow("a second screen, left of the first and lower")
        << QRect(-1366, 120, 1366, 728) << QRect(-1366 + 263 + 8, 120 + 31 + 31, 824, 627);
    // 574 high leaves 574 - 39 = 535 for the window, so the outer height fills the area exactly.
    // Across, (1092 - 840) / 2 = 126 plus 8.
    QTest::newRow("too low: lower, centred across")
        << QRect(0, 0, 1092, 574) << QRect(126 + 8, 31, 824, 574 - 39);
    // Even the smallest size, 800x324 (816x363 outer), does not fit 800x300. The window then takes
    // that smallest size with its frame placed at the area's top-left corner.
    QTest::newRow("too narrow and too low: the smallest, at the area's corner")
        << QRect(10, 20, 800, 300) << QRect(10 + frame.left(), 20 + frame.top(), 824 - 24, 324);
}

// The window's own rectangle on a screen, from its designed and its smallest size.
void Unit_Main_test::fittedGeometry() {
    QFETCH(QRect, available);
    QFETCH(QRect, geometry);
    // FittedGeometry takes the designed size, the smallest size, the available area and the frame,
    // and returns the window's own rectangle, not the outer one.
    QCOMPARE(FittedGeometry({824, 627}, {800, 324}, available, kWindows10Frame), geometry);
}

void Unit_Main_test::resizeArrangesLists() {
    auto window = NewWindow();
    // The right-hand panel takes half of pnl_1's width, by integer division.
    QCOMPARE(window->pnl_9->width(), window->pnl_1->width() / 2);  // as first shown
    // Changes a user could make: a wider name column and a splitter moved off the middle.
    window->lv_2->setColumnWidth(0, 300);
    window->spl2->setSizes({100, 600});

    // Resizing the window puts the halves and the column widths back, undoing both changes above.
    window->resize(1001, 700);

    QCOMPARE(window->pnl_9->width(), window->pnl_1->width() / 2);
    for (QTableView* list : {window->lv_1, window->lv_2}) {
        QCOMPARE(list->columnWidth(0), 130);
        QCOMPARE(list->columnWidth(1), 70);
        QVERIFY(list->isColumnHidden(2));
    }
}

// Sizes against names: C 100 bytes, A 300, B 200.
void Unit_Main_test::sortingOneListLeavesTheOther() {
    PolishFolder folder;
    WriteFile(folder.filePath("A.REK"), QByteArray(300, 'a'));
    WriteFile(folder.filePath("B.REK"), QByteArray(200, 'b'));
    WriteFile(folder.filePath("C.REK"), QByteArray(100, 'c'));
    auto window = NewWindow();
    Apply(window->edt_1, window->btn_SourceChange, folder.path());
    // Applies the same folder as the destination, so both lists show the same three files.
    window->btn_1->click();
    QVERIFY(WaitForNames(window->lv_1, {"A.REK", "B.REK", "C.REK"}));
    QVERIFY(WaitForNames(window->lv_2, {"A.REK", "B.REK", "C.REK"}));

    for (int click = 0; click < 2; ++click) {  // a second click sorts ascending again
        // Column 1 is the size column. Each click leaves lv_2 sorted by ascending size; no second
        // click turns it descending.
        ClickHeader(window->lv_2, 1);
        QVERIFY(WaitForNames(window->lv_2, {"C.REK", "B.REK", "A.REK"}));
    }
    // lv_1 keeps name order, so sorting one list does not reorder the other. No sort indicator is
    // shown on the sorted list's header.
    QCOMPARE(ShownNames(window->lv_1), (QStringList{"A.REK", "B.REK", "C.REK"}));
    QVERIFY(!window->lv_2->horizontalHeader()->isSortIndicatorShown());
}

void Unit_Main_test::batchTakesRowsInShownOrder() {
    PolishFolder folder;
    WriteFile(folder.filePath("A.REK"), QByteArray(300, 'a'));
    WriteFile(folder.filePath("B.REK"), QByteArray(200, 'b'));
    WriteFile(folder.filePath("C.REK"), QByteArray(100, 'c'));
    auto window = NewWindow();
    Recorder recorder;
    window->SetBatchRunner(recorder.runner());
    Apply(window->edt_1, window->btn_SourceChange, folder.path());
    QVERIFY(WaitForNames(window->lv_1, {"A.REK", "B.REK", "C.REK"}));
    ClickHeader(window->lv_1, 1);
    QVERIFY(WaitForNames(window->lv_1, {"C.REK", "B.REK", "A.REK"}));
    // Selected as A and then C while the list shows C above A; the request must follow the shown
    // order, C then A.
    SelectRows(window->lv_1, {"A.REK", "C.REK"});  // selected in another order than shown

    window->btn_Copy->click();

    QCOMPARE(recorder.requests.size(), std::size_t{1});
    std::vector<std::filesystem::path> expected;
    for (const char* name : {"C.REK", "A.REK"}) {
        expected.emplace_back(BoxText(folder.filePath(name)).toStdU16String());
    }
    QCOMPARE(recorder.requests[0].sources, expected);
}

void Unit_Main_test::askShowsModalBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<DialogIcon>("icon");
    QTest::addColumn<DialogButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QMessageBox::Icon>("shownIcon");
    QTest::addColumn<DialogAnswer>("answer");
    // A carriage return in the text becomes a line feed in the box, one for each, as "a\rb\rc"
    // shows.
    QTest::newRow("warning, Yes") << "Plik X już istnieje!\rCzy na pewno go nadpisać?!"
                                  << DialogIcon::Warning << DialogButtons::YesNo << QMessageBox::Yes
                                  << "Plik X już istnieje!\nCzy na pewno go nadpisać?!"
                                  << QMessageBox::Warning << DialogAnswer::Yes;
    QTest::newRow("question, No") << "a\rb\rc" << DialogIcon::Question << DialogButtons::YesNo
                                  << QMessageBox::No << "a\nb\nc" << QMessageBox::Question
                                  << DialogAnswer::No;
    // The program's Error icon is shown as Qt's Critical icon.
    QTest::newRow("error, OK") << "Błąd konwersji." << DialogIcon::Error << DialogButtons::Ok
                               << QMessageBox::Ok << "Błąd konwersji." << QMessageBox::Critical
                               << DialogAnswer::Ok;
    // Text that looks like markup must reach the box exactly as given.
    QTest::newRow("text that looks like markup")
        << "<b>a</b>" << DialogIcon::Warning << DialogButtons::Ok << QMessageBox::Ok << "<b>a</b>"
        << QMessageBox::Warning << DialogAnswer::Ok;
}

void Unit_Main_test::askShowsModalBox() {
    QFETCH(QString, text);
    QFETCH(DialogIcon, icon);
    QFETCH(DialogButtons, buttons);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(QString, shown);
    QFETCH(QMessageBox::Icon, shownIcon);
    QFETCH(DialogAnswer, answer);
    Tfrm_Main window(Edition::Standard);
    BoxAnswerer answerer({press});

    // Ask shows the box and returns the answer that matches the button the answerer pressed.
    const DialogAnswer given =
        window.Ask(text.toStdString(), "Pytanie zasadnicze", icon, buttons, DialogTopic::Overwrite);

    QCOMPARE(given, answer);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].caption, QStringLiteral("Pytanie zasadnicze"));
    QCOMPARE(answerer.seen()[0].text, shown);
    QCOMPARE(answerer.seen()[0].icon, shownIcon);
    // The Ok choice gives a box with OK alone; the Yes/No choice gives Yes and No.
    QCOMPARE(answerer.seen()[0].buttons, buttons == DialogButtons::Ok
                                             ? QMessageBox::StandardButtons(QMessageBox::Ok)
                                             : QMessageBox::Yes | QMessageBox::No);
}

void Unit_Main_test::yesNoBoxLeavesOnlyByItsButtons() {
    Tfrm_Main window(Edition::Standard);
    // leftByEscapeOrClose records for each box whether Escape or closing ended it.
    BoxAnswerer answerer({QMessageBox::Yes, QMessageBox::Ok}, true);

    QCOMPARE(window.Ask("?", "Błąd", DialogIcon::Warning, DialogButtons::YesNo, DialogTopic::Doubt),
             DialogAnswer::Yes);
    QCOMPARE(window.Ask("!", "Błąd", DialogIcon::Warning, DialogButtons::Ok, DialogTopic::Message),
             DialogAnswer::Ok);

    QCOMPARE(answerer.seen().size(), 2);
    // The Yes/No box is left only through its Yes button, while the OK box can also be left by
    // Escape or closing, which still answers Ok.
    QCOMPARE(answerer.seen()[0].leftByEscapeOrClose, false);
    QCOMPARE(answerer.seen()[1].leftByEscapeOrClose, true);  // an OK box: Escape answers OK
}

void Unit_Main_test::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // In these rows a full stop is added only when the last character comes after "." in code
    // order, such as a slash, a digit or a letter. A last character at or before "." (a space,
    // "!", a quotation mark, ")", ",", "-" or "." itself) leaves the message unchanged. An empty
    // message stays empty.
    QTest::newRow("plain") << "Cannot open file"
                           << "Cannot open file.";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("exclamation mark") << "Nie można!"
                                      << "Nie można!";
    QTest::newRow("closing parenthesis") << "Denied (13)"
                                         << "Denied (13)";
    QTest::newRow("quotation mark") << "Error setting path: \"x\""
                                    << "Error setting path: \"x\"";
    QTest::newRow("comma, below the full stop") << "a,"
                                                << "a,";
    QTest::newRow("hyphen, below the full stop") << "a-"
                                                 << "a-";
    QTest::newRow("blank") << "a "
                           << "a ";
    QTest::newRow("slash, above the full stop") << "/dane/"
                                                << "/dane/.";
    QTest::newRow("digit") << "Kod 5"
                           << "Kod 5.";
    QTest::newRow("Polish letter") << "Błąd zapisu pliku ADRESY.REK: brak miejsca na dysku"
                                   << "Błąd zapisu pliku ADRESY.REK: brak miejsca na dysku.";
}

void Unit_Main_test::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(WithFullStop(message), shown);
}

void Unit_Main_test::programTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // In these rows the title is the file name without its suffix. If its first letter is a
    // capital, the title keeps that letter and lowers the rest; otherwise the whole name is
    // lowered. So "KONWPL.EXE" becomes "Konwpl", "kONWPL.exe" becomes "konwpl", and "ŁÓDŹ.EXE"
    // becomes "Łódź".
    QTest::newRow("standard") << "/usr/bin/konwpl"
                              << "konwpl";
    QTest::newRow("export") << "/usr/bin/konwpl-eksport"
                            << "konwpl-eksport";
    QTest::newRow("Windows, capitals") << "C:/Program Files/konwpl/KONWPL.EXE"
                                       << "Konwpl";
    QTest::newRow("mixed case") << "C:/KV/KonwPL-Eksport.exe"
                                << "Konwpl-eksport";
    QTest::newRow("first letter small") << "/opt/kONWPL.exe"
                                        << "konwpl";
    QTest::newRow("Polish capitals") << "/opt/ŁÓDŹ.EXE"
                                     << "Łódź";
}

void Unit_Main_test::programTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ProgramTitle(path), title);
}

// A failure of the file system is shown in Polish, made of its parts; any other error as it
// stands.
void Unit_Main_test::batchErrorsReachErrorHandler_data() {
    QTest::addColumn<bool>("fileError");
    QTest::addColumn<QString>("message");  // of a FileError: the file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    // A FileError at the opening step is shown as a Polish sentence: the failed step, the file's
    // path and the reason for its error code, ending with a full stop.
    QTest::newRow("file error")
        << true << "/dane/Łódź/ADRESY.REK" << int(std::errc::permission_denied)
        << "Nie można otworzyć pliku /dane/Łódź/ADRESY.REK: brak uprawnień.";
    QTest::newRow("file in use")
        << true << "/dane/Łódź/ADRESY.REK" << int(std::errc::device_or_resource_busy)
        << "Nie można otworzyć pliku /dane/Łódź/ADRESY.REK: plik jest używany przez inny "
           "program. Zamknij ten program (na przykład KV720) i spróbuj ponownie.";
    // An error of any other kind shows its own message. This one already ends in "!", so no full
    // stop is added.
    QTest::newRow("other error") << false << "Brak pamięci!" << 0 << "Brak pamięci!";
}

void Unit_Main_test::batchErrorsReachErrorHandler() {
    QFETCH(bool, fileError);
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(QString, shown);
    Tfrm_Main window(Edition::Standard);
    // A runner that fails at once. It has no normal return, so its return type is written out for
    // the lambda.
    window.SetBatchRunner([&](const BatchRequest&, UserDialog&, ConvertText&,
                              BatchProgress&) -> BatchReport {
        if (fileError) {
            throw FileError(FileError::Step::Open, std::filesystem::path(message.toStdU16String()),
                            std::make_error_code(static_cast<std::errc>(code)));
        }
        throw std::runtime_error(message.toStdString());
    });
    BoxAnswerer answerer;

    window.btn_Adresy->click();

    // The error handler catches the exception from the click and shows one Critical box with OK,
    // captioned with the program title.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].caption, ProgramTitle());
    // ProgramTitle() with no argument follows the test program's own name, "Unit_Main_test"
    // becoming "Unit_main_test" by the capital-first rule in programTitle_data.
    QCOMPARE(ProgramTitle(), QStringLiteral("Unit_main_test"));
    QCOMPARE(answerer.seen()[0].text, shown);
    QCOMPARE(answerer.seen()[0].icon, QMessageBox::Critical);
    QCOMPARE(answerer.seen()[0].buttons, QMessageBox::Ok);
    // After the failure the wait cursor is gone and the window is enabled again.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(window.isEnabled());
}

// The folders and encodings of the last start come back; the first start is the program's own
// start state, and a folder that is gone since leaves its list at the start.
void Unit_Main_test::remembersFoldersAndEncodings() {
    QTemporaryDir store;
    PolishFolder source;
    PolishFolder destination;
    // Points the remembered settings at a file in a temporary folder, so this test starts with no
    // remembered state and leaves no state of its own behind.
    RememberInFile(store.filePath(QStringLiteral("konwpl.ini")));
    const QString root = QDir::toNativeSeparators(QDir::rootPath()).toUpper();
    {
        // Each window lives in its own block, so by the time the next one is made the previous one
        // is gone and what it had to remember is in place.
        auto window = NewWindow();
        QCOMPARE(window->SourceFolder(), root);
        QCOMPARE(window->cbb_1->currentText(), QStringLiteral("MAZovia"));
        QCOMPARE(window->cbb_2->currentText(), QStringLiteral("CP-852"));
        Apply(window->edt_1, window->btn_SourceChange, source.path());
        Apply(window->edt_2, window->btn_DestChange, destination.path());
        // WIN1250 as source and MAZovia as target, both different from the start values, so their
        // return proves they were remembered.
        window->cbb_1->setCurrentIndex(2);  // WIN1250
        window->cbb_2->setCurrentIndex(1);  // MAZovia
    }
    {
        auto window = NewWindow();
        QCOMPARE(window->edt_1->text(), BoxText(source.path()));
        QCOMPARE(window->SourceFolder(), BoxText(source.path()));
        QCOMPARE(window->DestinationFolder(), BoxText(destination.path()));
        QCOMPARE(window->cbb_1->currentText(), QStringLiteral("WIN1250"));
        QCOMPARE(window->cbb_2->currentText(), QStringLiteral("MAZovia"));
    }
    // With the remembered source folder deleted, the next window falls back to the root in upper
    // case as the source. The destination, which still exists, is kept.
    QVERIFY(source.remove());
    {
        auto window = NewWindow();
        QCOMPARE(window->SourceFolder(), root);
        QCOMPARE(window->DestinationFolder(), BoxText(destination.path()));
    }
    // Ends the remembering set up at the start of this test.
    RememberNothing();
}

// QTEST_MAIN builds the QApplication that the windows and dialogs need and runs every test slot.
// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(Unit_Main_test)
#include "Unit_Main_test.moc"
