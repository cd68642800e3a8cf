// The window of a whole folder's conversion: it lists the plan of a small KV720 folder as the
// core makes it, lets the user settle or leave an unsure row, carries the plan out into another
// folder and in place, and undoes only after a Yes to a question whose default is No. The main
// window's "Cały katalog…" opens it with the lists' folders and the target encoding.
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "app/Unit_Katalog.h"
#include "app/Unit_Main.h"
#include "tests/KvFolder.h"
#include "tests/app/WindowTests.h"

using namespace konwpl;
using namespace windowtests;
namespace fs = std::filesystem;
using konwpl::testing::KvRecords;
using konwpl::testing::ReadBytes;
using konwpl::testing::WriteBytes;

namespace {

constexpr Edition kStd = Edition::Standard;
constexpr PlCharset kMaz = PlCharset::Mazovia;
constexpr PlCharset kCp = PlCharset::CP852;

// A small KV720 folder in Mazovia: a file to convert, one already in CP-852, one converted half
// way (unsure: its letters are in two encodings), and an older backup.
void WriteFolder(const fs::path& folder) {
    fs::create_directories(folder);
    WriteBytes(folder / "ADRESY.REK", KvRecords(tdAdresy, kStd, 4, kMaz));
    WriteBytes(folder / "BANKI.REK", KvRecords(tdBanki, kStd, 3, kCp));
    WriteBytes(folder / "ZAKUPY.REK",
               konwpl::testing::HalfConverted(tdZakup, kStd, 6, kMaz, kCp, 3));
    WriteBytes(folder / "WYROBY.REKtemp08", KvRecords(tdWyroby, kStd, 2, kMaz));
}

int RowOf(const Tfrm_Katalog& window, const QString& name) {
    for (int row = 0; row < window.tbl_Plan->rowCount(); ++row) {
        if (window.tbl_Plan->item(row, Tfrm_Katalog::kPlik)->text() == name) {
            return row;
        }
    }
    return -1;
}

QString CellText(const Tfrm_Katalog& window, const QString& name, int column) {
    return window.tbl_Plan->item(RowOf(window, name), column)->text();
}

// Picks the entry of a row's selector by its text, as a click on it does.
void Pick(QComboBox* selector, const QString& text) {
    QVERIFY(selector != nullptr);
    const int index = selector->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    selector->setCurrentIndex(index);
    emit selector->activated(index);
}

// The question a step opens, answered `answer`, as the user saw it.
struct Question {
    QString caption;
    QString text;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
};

}  // namespace

class Unit_Katalog_test : public QObject {
    Q_OBJECT

private slots:
    void listsThePlanOfTheFolder();
    void unsureRowChosenLeftAndBack();
    void convertsIntoAnotherFolder();
    void undoAsksWithNoByDefault();
    void mainWindowOpensIt();

private:
    konwpl::testing::TempDir temp;
    fs::path folder = temp / "KV720";
    fs::path other = temp / "nowy";
};

// Each file with its type as its button names it, its letters and what will be done, with why;
// an unsure row offers its type and encoding to choose, the others plain text.
void Unit_Katalog_test::listsThePlanOfTheFolder() {
    fs::remove_all(folder);
    WriteFolder(folder);
    Tfrm_Katalog window(kStd);
    QVERIFY(window.Load(folder, other, kCp));
    window.show();

    QCOMPARE(window.tbl_Plan->rowCount(), 4);
    QCOMPARE(CellText(window, "ADRESY.REK", Tfrm_Katalog::kTyp), QStringLiteral("Adresy"));
    QCOMPARE(CellText(window, "ADRESY.REK", Tfrm_Katalog::kKodowanie), QStringLiteral("MAZovia"));
    QCOMPARE(CellText(window, "ADRESY.REK", Tfrm_Katalog::kDzialanie), QStringLiteral("konwersja"));
    QCOMPARE(CellText(window, "ADRESY.REK", Tfrm_Katalog::kWersja), QStringLiteral("standardowa"));
    QCOMPARE(CellText(window, "BANKI.REK", Tfrm_Katalog::kDzialanie),
             QStringLiteral("kopia bez zmian"));
    QVERIFY(CellText(window, "BANKI.REK", Tfrm_Katalog::kPowod).contains("CP-852"));
    QCOMPARE(CellText(window, "WYROBY.REKtemp08", Tfrm_Katalog::kDzialanie),
             QStringLiteral("pominięcie"));
    QCOMPARE(window.ActionSelector(RowOf(window, "WYROBY.REKtemp08")), nullptr);
    const int unsure = RowOf(window, "ZAKUPY.REK");
    QCOMPARE(CellText(window, "ZAKUPY.REK", Tfrm_Katalog::kDzialanie),
             QStringLiteral("do decyzji"));
    QVERIFY(window.TypeSelector(unsure) != nullptr);
    QVERIFY(window.EncodingSelector(unsure) != nullptr);
    QCOMPARE(window.TypeSelector(RowOf(window, "ADRESY.REK")), nullptr);
    QVERIFY(window.lbl_Podsumowanie->text().contains("do decyzji: 1"));
    QVERIFY(window.lbl_Cel->text().contains(
        QDir::toNativeSeparators(QString::fromStdU16String(other.u16string()))));
    QVERIFY(window.btn_Konwertuj->isEnabled());
    QVERIFY(!window.btn_Raport->isEnabled());
}

// The unsure row: the type and encoding chosen make it a conversion; "pozostaw bez zmian" leaves
// it; "jak w planie" brings back the row as planned.
void Unit_Katalog_test::unsureRowChosenLeftAndBack() {
    fs::remove_all(folder);
    WriteFolder(folder);
    Tfrm_Katalog window(kStd);
    QVERIFY(window.Load(folder, other, kCp));
    window.show();
    const int row = RowOf(window, "ZAKUPY.REK");
    const auto action = [&] {
        return window.tbl_Plan->item(row, Tfrm_Katalog::kDzialanie)->text();
    };

    Pick(window.TypeSelector(row), "Zakupy");
    Pick(window.EncodingSelector(row), "MAZovia");
    QCOMPARE(action(), QStringLiteral("konwersja"));
    QCOMPARE(window.Plan().entries[std::size_t(row)].action, FolderAction::Convert);
    QCOMPARE(window.Plan().entries[std::size_t(row)].from, kMaz);

    Pick(window.ActionSelector(row), "pozostaw bez zmian");
    QCOMPARE(action(), QStringLiteral("pominięcie"));
    QCOMPARE(window.Plan().entries[std::size_t(row)].action, FolderAction::Skip);

    Pick(window.ActionSelector(row), "jak w planie: do decyzji");
    QCOMPARE(action(), QStringLiteral("do decyzji"));
    QCOMPARE(window.Plan().entries[std::size_t(row)].action, FolderAction::Ask);
    QVERIFY(window.TypeSelector(row) != nullptr);

    // A row that converts can be left as well.
    Pick(window.ActionSelector(RowOf(window, "ADRESY.REK")), "pozostaw bez zmian");
    QCOMPARE(window.Plan().Count(FolderAction::Convert), std::size_t(0));
}

// "Konwertuj" into another folder: the file converted as its type's button would, the one
// already in CP-852 copied, the unsure and the skipped ones not written; the report is shown and
// can be opened; the plan, carried out, is not carried out twice.
void Unit_Katalog_test::convertsIntoAnotherFolder() {
    fs::remove_all(folder);
    fs::remove_all(other);
    WriteFolder(folder);
    fs::create_directories(other);
    Tfrm_Katalog window(kStd);
    QVERIFY(window.Load(folder, other, kCp));
    window.show();
    window.btn_Konwertuj->click();

    QCOMPARE(ReadBytes(other / "ADRESY.REK"), KvRecords(tdAdresy, kStd, 4, kCp));
    QCOMPARE(ReadBytes(other / "BANKI.REK"), ReadBytes(folder / "BANKI.REK"));
    QVERIFY(!fs::exists(other / "ZAKUPY.REK"));
    QVERIFY(!fs::exists(other / "WYROBY.REKtemp08"));
    QCOMPARE(window.ReportFile().parent_path(), other);
    QVERIFY(fs::exists(window.ReportFile()));
    QVERIFY(IsReportName(window.ReportFile().filename()));
    QVERIFY(window.mmo_Raport->isVisible());
    QVERIFY(window.mmo_Raport->toPlainText().contains("ADRESY.REK"));
    QVERIFY(window.btn_Raport->isEnabled());
    QVERIFY(!window.tbl_Plan->isColumnHidden(Tfrm_Katalog::kWynik));
    QVERIFY(CellText(window, "ADRESY.REK", Tfrm_Katalog::kWynik).startsWith("przekonwertowany"));
    QVERIFY(CellText(window, "ZAKUPY.REK", Tfrm_Katalog::kWynik).startsWith("pozostawiony"));
    QVERIFY(!window.btn_Konwertuj->isEnabled());
    QCOMPARE(window.ActionSelector(RowOf(window, "ADRESY.REK")), nullptr);
}

// In place, then "Przywróć z kopii": a question whose default is No; No changes nothing, Yes
// puts the original back.
void Unit_Katalog_test::undoAsksWithNoByDefault() {
    fs::remove_all(folder);
    WriteFolder(folder);
    const konwpl::testing::Bytes original = ReadBytes(folder / "ADRESY.REK");
    Tfrm_Katalog window(kStd);
    QVERIFY(window.Load(folder, folder, kCp));
    window.show();
    QVERIFY(window.lbl_Cel->text().contains("ten sam"));
    QVERIFY(!window.btn_Przywroc->isEnabled());
    window.btn_Konwertuj->click();
    const konwpl::testing::Bytes converted = ReadBytes(folder / "ADRESY.REK");
    QCOMPARE(converted, KvRecords(tdAdresy, kStd, 4, kCp));
    QVERIFY(window.btn_Przywroc->isEnabled());

    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        Question seen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible()) {
                seen = {box->windowTitle(), box->text(), box->standardButton(box->defaultButton())};
                box->button(answer)->click();
            }
        });
        watch.start(10);
        window.btn_Przywroc->click();
        watch.stop();
        QCOMPARE(seen.caption, QStringLiteral("Pytanie zasadnicze"));
        QVERIFY(seen.text.startsWith("Przywrócić oryginały"));
        QCOMPARE(seen.byDefault, QMessageBox::No);
        QCOMPARE(ReadBytes(folder / "ADRESY.REK"),
                 answer == QMessageBox::No ? converted : original);
    }
    QVERIFY(!fs::exists(folder / "ADRESY.REKtemp08"));
    QVERIFY(fs::exists(folder / "WYROBY.REKtemp08"));  // an older backup is nobody's to restore
    QVERIFY(window.mmo_Raport->toPlainText().contains("ADRESY.REK"));
    // The folder planned again as it now is.
    QCOMPARE(CellText(window, "ADRESY.REK", Tfrm_Katalog::kDzialanie), QStringLiteral("konwersja"));
}

// "Cały katalog…" in both editions: reached from the keyboard, and it plans the source list's
// folder into the destination list's, to the encoding chosen in cbb_2.
void Unit_Katalog_test::mainWindowOpensIt() {
    fs::remove_all(folder);
    fs::remove_all(other);
    WriteFolder(folder);
    fs::create_directories(other);
    for (const Edition edition : {Edition::Standard, Edition::Export}) {
        auto window = NewWindow(edition);
        QVERIFY(window->btn_Katalog->isVisible());
        QCOMPARE(window->btn_Katalog->text(), QStringLiteral("Cały katalog…"));
        QVERIFY(window->btn_Katalog->focusPolicy() & Qt::TabFocus);
        Apply(window->edt_1, window->btn_SourceChange,
              QString::fromStdU16String(folder.u16string()));
        Apply(window->edt_2, window->btn_DestChange, QString::fromStdU16String(other.u16string()));
        window->cbb_2->setCurrentIndex(window->cbb_2->findText("WIN1250"));

        bool shown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, window.get(), [&] {
            if (window->frm_Katalog->isVisible()) {
                shown = true;
                window->frm_Katalog->btn_Zamknij->click();
            }
        });
        watch.start(10);
        window->btn_Katalog->setFocus();
        QTest::keyClick(window->btn_Katalog, Qt::Key_Space);
        QVERIFY(shown);
        QCOMPARE(window->frm_Katalog->Plan().folder, folder);
        QCOMPARE(window->frm_Katalog->Plan().destination, other);
        QCOMPARE(window->frm_Katalog->Plan().to, PlCharset::Win1250);
        QCOMPARE(window->frm_Katalog->tbl_Plan->rowCount(), 4);
    }
}

QTEST_MAIN(Unit_Katalog_test)
#include "Unit_Katalog_test.moc"
