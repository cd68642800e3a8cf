// The preview of a source file: opened with F3 and from the source list's menu, its text values
// decoded in the encoding picked there, the types that fit and the letters' verdict, the button
// that takes the verdict as the source encoding, and the file left as it was.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "app/Unit_Main.h"
#include "app/Unit_Podglad.h"
#include "tests/app/WindowTests.h"

using namespace konwpl;
using namespace windowtests;

namespace {

const QString kFirst = QStringLiteral("Zażółć gęślą jaźń");
const QString kLast = QStringLiteral("ŚĆ ŻŹ Ń");

// An address record as KV720 writes one: two texts, the other fields empty, zeros around them.
QByteArray Address(const QString& first, const QString& last, PlCharset charset) {
    return AddressRecord(first, last, charset, '\0');
}

// Runs `step`, and looks at the preview when it comes up, then closes it. False when no
// preview came up.
bool WithPreview(const std::function<void()>& step,
                 const std::function<void(Tfrm_Podglad&)>& look) {
    bool seen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<Tfrm_Podglad*>(QApplication::activeModalWidget());
        if (preview == nullptr || !preview->isVisible() || seen) {
            return;
        }
        seen = true;
        look(*preview);
        preview->btn_Zamknij->click();
    });
    timer.start(10);
    step();
    return seen;
}

QStringList Column(const QTableWidget* table, int column) {
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row) {
        cells << table->item(row, column)->text();
    }
    return cells;
}

// A window over a folder with one file selected, the focus in the source list.
struct Shown {
    PolishFolder folder;
    std::unique_ptr<Tfrm_Main> window;
    bool ready = false;

    Shown(const QString& name, const QByteArray& bytes) {
        WriteFile(folder.filePath(name), bytes);
        WriteFile(folder.filePath("INNY.TXT"), "inny");
        window = NewWindow();
        window->activateWindow();
        const bool active = QTest::qWaitForWindowActive(window.get());
        Apply(window->edt_1, window->btn_SourceChange, folder.path());
        QStringList names{name, "INNY.TXT"};
        names.sort(Qt::CaseInsensitive);
        ready = active && WaitForNames(window->lv_1, names);
        window->lv_1->setFocus();
        SelectRows(window->lv_1, {name});
    }
};

}  // namespace

class Preview_test : public QObject {
    Q_OBJECT

private slots:
    void recordsDecodedInChosenEncoding_data();
    void recordsDecodedInChosenEncoding();
    void verdictBecomesSourceEncoding_data();
    void verdictBecomesSourceEncoding();
    void verdictsNotConverted_data();
    void verdictsNotConverted();
    void textFileShownByLines();
    void openedFromTheListMenu();
    void nothingSelectedShowsNoPreview();
    void unreadableFileReachesErrorHandler();
};

void Preview_test::recordsDecodedInChosenEncoding_data() {
    QTest::addColumn<PlCharset>("written");
    QTest::addColumn<int>("shownEntry");  // of the preview's selector
    QTest::addColumn<bool>("readable");
    QTest::newRow("Mazovia shown as MAZovia") << PlCharset::Mazovia << 1 << true;
    QTest::newRow("Mazovia shown as CP-852") << PlCharset::Mazovia << 0 << false;
    QTest::newRow("CP-852 shown as CP-852") << PlCharset::CP852 << 0 << true;
    QTest::newRow("WIN1250 shown as WIN1250") << PlCharset::Win1250 << 2 << true;
    QTest::newRow("WIN1250 shown as MAZovia") << PlCharset::Win1250 << 1 << false;
}

// Three address records, each with two texts: the preview lists the six values by record and
// field, in the encoding picked there, and names the address layout first among the types.
void Preview_test::recordsDecodedInChosenEncoding() {
    QFETCH(PlCharset, written);
    QFETCH(int, shownEntry);
    QFETCH(bool, readable);
    const QByteArray record = Address(kFirst, kLast, written);
    const QByteArray bytes = record + record + record;
    Shown shown("ADRESY.REK", bytes);
    QVERIFY(shown.ready);
    QStringList texts;
    QStringList records;
    QString types;
    QString file;

    const bool seen = WithPreview(
        [&] { QTest::keyClick(shown.window->lv_1, Qt::Key_F3); },
        [&](Tfrm_Podglad& preview) {
            preview.cbb_Standard->setCurrentIndex(shownEntry);
            texts = Column(preview.tbl_Teksty, 2);
            records = Column(preview.tbl_Teksty, 0);
            types = preview.lbl_Typy->text();
            file = preview.lbl_Plik->text();
            QVERIFY(preview.tbl_Teksty->editTriggers() == QAbstractItemView::NoEditTriggers);
        });

    QVERIFY(seen);
    QCOMPARE(records, (QStringList{"1", "1", "2", "2", "3", "3"}));
    QCOMPARE(texts.size(), 6);
    QCOMPARE(texts[0] == kFirst && texts[1] == kLast, readable);
    QVERIFY2(types.startsWith("Najlepiej pasują typy: tdAdresy"), qPrintable(types));
    QCOMPARE(file, QStringLiteral("ADRESY.REK: 1671 bajtów, 3 rekordy po 557 bajtów"));
    QCOMPARE(ReadFile(shown.folder.filePath("ADRESY.REK")), bytes);  // read, never written
}

void Preview_test::verdictBecomesSourceEncoding_data() {
    QTest::addColumn<PlCharset>("written");
    QTest::addColumn<QString>("entry");
    QTest::newRow("MAZovia") << PlCharset::Mazovia << "MAZovia";
    QTest::newRow("CP-852") << PlCharset::CP852 << "CP-852";
    QTest::newRow("WIN1250") << PlCharset::Win1250 << "WIN1250";
}

// The letters' verdict names the encoding the file is in; its button puts that encoding into
// cbb_1, and cbb_2 stays.
void Preview_test::verdictBecomesSourceEncoding() {
    QFETCH(PlCharset, written);
    QFETCH(QString, entry);
    const QByteArray record = Address(kFirst, kLast, written) +
                              Address(QStringLiteral("Źródło łąk, Gdańsk"), kLast, written);
    Shown shown("ADRESY.REK", record + record);
    QVERIFY(shown.ready);
    shown.window->cbb_1->setCurrentIndex(entry == "CP-852" ? 2 : 0);  // another one
    const QString target = shown.window->cbb_2->currentText();
    QString letters;
    QString shownIn;

    QVERIFY(WithPreview([&] { QTest::keyClick(shown.window->lv_1, Qt::Key_F3); },
                        [&](Tfrm_Podglad& preview) {
                            letters = preview.lbl_Litery->text();
                            QVERIFY(preview.btn_Ustaw->isEnabled());
                            preview.btn_Ustaw->click();
                            shownIn = preview.cbb_Standard->currentText();
                        }));

    QVERIFY2(letters.startsWith("zapisane w standardzie " + entry + "."), qPrintable(letters));
    QCOMPARE(shown.window->cbb_1->currentText(), entry);
    QCOMPARE(shown.window->cbb_2->currentText(), target);
    QCOMPARE(shownIn, entry);
}

void Preview_test::verdictsNotConverted_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("verdict");
    const QString line = QStringLiteral("Zakład Usług Różnych, Łódź, ul. Źródlana\r\n");
    QTest::newRow("UTF-8") << line.repeated(3).toUtf8()
                           << "zapisane w UTF-8, którego program nie konwertuje.";
    QTest::newRow("mixed") << Encode(line.repeated(4), PlCharset::Mazovia) +
                                  Encode(line.repeated(2), PlCharset::Win1250)
                           << "zapisane w kilku standardach: 4 z 6 wierszy w MAZovia, 2 w WIN1250.";
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        binary += char((i * 37 + i / 7) % 256);
    }
    QTest::newRow("not a text") << binary << "to nie jest tekst: są w nim bajty sterujące.";
}

// A text in an encoding the program does not convert, or in two at once, or no text at all, is
// named as such, and its button takes nothing as the source encoding.
void Preview_test::verdictsNotConverted() {
    QFETCH(QByteArray, text);
    QFETCH(QString, verdict);
    Shown shown("NOTATKI.TXT", text);
    QVERIFY(shown.ready);
    QString letters;
    bool takes = true;

    QVERIFY(WithPreview([&] { QTest::keyClick(shown.window->lv_1, Qt::Key_F3); },
                        [&](Tfrm_Podglad& preview) {
                            letters = preview.lbl_Litery->text();
                            takes = preview.btn_Ustaw->isEnabled();
                        }));

    QVERIFY2(letters.startsWith(verdict), qPrintable(letters));
    QVERIFY(!takes);
}

// A file that fits no record layout is read as a whole text, line by line; empty lines are
// left out, and the numbers are those of the lines.
void Preview_test::textFileShownByLines() {
    const QString text = QStringLiteral("Pierwszy wiersz: zażółć\r\n\r\nTrzeci: gęślą jaźń\r\n");
    Shown shown("NOTATKI.TXT", Encode(text, PlCharset::CP852));
    QVERIFY(shown.ready);
    QStringList lines;
    QStringList numbers;
    QString readAs;

    QVERIFY(WithPreview([&] { QTest::keyClick(shown.window->lv_1, Qt::Key_F3); },
                        [&](Tfrm_Podglad& preview) {
                            preview.cbb_Standard->setCurrentText("CP-852");
                            readAs = preview.cbb_Typ->currentText();
                            numbers = Column(preview.tbl_Teksty, 0);
                            lines = Column(preview.tbl_Teksty, 1);
                        }));

    QCOMPARE(readAs, QStringLiteral("cały plik jako tekst"));
    QCOMPARE(numbers, (QStringList{"1", "3"}));
    QCOMPARE(lines, (QStringList{"Pierwszy wiersz: zażółć", "Trzeci: gęślą jaźń"}));
}

void Preview_test::openedFromTheListMenu() {
    Shown shown("ADRESY.REK", Address(kFirst, kLast, PlCharset::Mazovia));
    QVERIFY(shown.ready);
    QCOMPARE(shown.window->lv_1->contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction*> menu = shown.window->lv_1->actions();
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu[0]->text(), QStringLiteral("Podgląd pliku…"));
    QCOMPARE(menu[0]->shortcut(), QKeySequence(Qt::Key_F3));

    QVERIFY(WithPreview([&] { menu[0]->trigger(); },
                        [](Tfrm_Podglad& preview) {
                            QCOMPARE(preview.windowTitle(),
                                     QStringLiteral("Podgląd pliku ADRESY.REK"));
                        }));
}

void Preview_test::nothingSelectedShowsNoPreview() {
    Shown shown("ADRESY.REK", Address(kFirst, kLast, PlCharset::Mazovia));
    QVERIFY(shown.ready);
    shown.window->lv_1->selectionModel()->clear();

    QVERIFY(!WithPreview([&] { QTest::keyClick(shown.window->lv_1, Qt::Key_F3); },
                         [](Tfrm_Podglad&) {}));
    QCOMPARE(shown.window->lbl_Status->text(),
             QStringLiteral("Podgląd: najpierw zaznacz plik na liście źródłowej."));
}

// A file gone between the listing and the preview: the general error handler names it.
void Preview_test::unreadableFileReachesErrorHandler() {
    Shown shown("ADRESY.REK", Address(kFirst, kLast, PlCharset::Mazovia));
    QVERIFY(shown.ready);
    const std::optional<std::filesystem::path> file = shown.window->FileToPreview();
    QVERIFY(file.has_value());
    QVERIFY(QFile::remove(shown.folder.filePath("ADRESY.REK")));
    BoxAnswerer answerer;

    shown.window->act_Podglad->trigger();

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].icon, QMessageBox::Critical);
    QVERIFY2(answerer.seen()[0].text.contains("ADRESY.REK"), qPrintable(answerer.seen()[0].text));
}

QTEST_MAIN(Preview_test)
#include "Preview_test.moc"
