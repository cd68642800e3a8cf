// The main window where Windows differs: the system drive's root as the start folder, drive
// letters in the folder boxes and a drive root as the destination, the whole path upper-cased
// in the questions, a conversion into another folder and in place with its backup, and the
// boxes as a Polish Windows shows them. Built for Windows only (in CI: under Wine).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "WindowTests.h"
#include "app/MessageBoxes.h"
#include "app/QtTranslation.h"
#include "app/Unit_Main.h"
#include "convert/PathNames.h"
#include "records/REKORDY.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

using namespace konwpl;
using namespace windowtests;

namespace {

constexpr char kA_Mazovia = char(0x86);  // ą
constexpr char kA_CP852 = char(0xA5);

// The system drive as Windows names it ("C:").
QString SystemDrive() {
    return qEnvironmentVariable("SystemDrive", QStringLiteral("C:"));
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// A path as the conversion engine writes it in its questions: upper-cased as a whole.
QString EngineText(const QString& path) {
    const QByteArray utf8 = Native(path).toUtf8();
    const std::u8string upper = UpperCaseText(std::u8string_view(
        reinterpret_cast<const char8_t*>(utf8.data()), std::size_t(utf8.size())));
    return QString::fromUtf8(reinterpret_cast<const char*>(upper.data()), qsizetype(upper.size()));
}

QString OverwriteQuestion(const QString& path) {
    return QStringLiteral("Plik %1 już istnieje!\nCzy na pewno go nadpisać?!")
        .arg(EngineText(path));
}

bool WaitForName(const QTableView* list, const QString& name) {
    return QTest::qWaitFor([&] { return ShownNames(list).contains(name); }, 5000);
}

QString ListFolder(const QTableView* list) {
    return list->rootIndex().data(QFileSystemModel::FilePathRole).toString();
}

// A folder box given the text exactly as typed, then applied.
void Type(QLineEdit* box, QPushButton* refresh, const QString& text) {
    box->setText(text);
    refresh->click();
}

bool SelectRow(QTableView* list, const QString& name) {
    const int row = int(ShownNames(list).indexOf(name));
    if (row < 0) {
        return false;
    }
    list->selectionModel()->clearSelection();
    list->selectionModel()->select(list->model()->index(row, 0, list->rootIndex()),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

// Address records (557 bytes, standard edition) whose every text field holds one "ą".
QByteArray AddressFile(int records, char letter) {
    QByteArray record(557, ' ');
    ForEachTextField(*LayoutFor(tdAdresy, Edition::Standard), [&](std::size_t offset, auto) {
        record[qsizetype(offset)] = 1;
        record[qsizetype(offset) + 1] = letter;
    });
    return record.repeated(records);
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The name a file of the folder bears in whatever letters, for `name` in any.
QString NameIn(const QString& folder, const QString& name) {
    for (const QString& entry : Entries(folder)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return {};
}

// A file at the root of the system drive (under Wine the prefix's drive_c), gone again
// afterwards with its backup.
class RootFile {
public:
    RootFile()
        : name_(QStringLiteral("KONWPL ŻÓŁW %1.REK")
                    .arg(QRandomGenerator::global()->bounded(1000000))),
          path_(SystemDrive() + QStringLiteral("\\") + name_) {}
    ~RootFile() {
        for (const QString& path : {path_, path_ + QStringLiteral("temp08")}) {
            SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()),
                               FILE_ATTRIBUTE_NORMAL);
            QFile::remove(path);
        }
    }
    RootFile(const RootFile&) = delete;
    RootFile& operator=(const RootFile&) = delete;

    bool Writable() const {
        QFile probe(path_);
        const bool made = probe.open(QIODevice::WriteOnly);
        probe.remove();
        return made;
    }
    const QString& name() const { return name_; }
    const QString& path() const { return path_; }

private:
    QString name_;
    QString path_;
};

}  // namespace

class Unit_Main_Windows_test : public QObject {
    Q_OBJECT

private slots:
    void startFolderIsTheSystemDriveRoot();
    void driveLetterInFolderBox_data();
    void driveLetterInFolderBox();
    void driveRootAsDestinationAndInPlace();
    void wholePathUpperCasedInOverwriteQuestion();
    void inPlaceKeepsTheBackup();
    void badFolderOnAnotherDrive();
};

// "c:\" in both boxes, "C:\" as the folder both lists show.
void Unit_Main_Windows_test::startFolderIsTheSystemDriveRoot() {
    const QString drive = SystemDrive();
    QCOMPARE(drive.size(), 2);
    Tfrm_Main window(Edition::Standard);

    QCOMPARE(window.edt_1->text(), drive.toLower() + QStringLiteral("\\"));
    QCOMPARE(window.edt_2->text(), drive.toLower() + QStringLiteral("\\"));
    QCOMPARE(window.SourceFolder(), drive.toUpper() + QStringLiteral("\\"));
    QCOMPARE(window.DestinationFolder(), drive.toUpper() + QStringLiteral("\\"));
    QCOMPARE(ListFolder(window.lv_1), drive.toUpper() + QStringLiteral("/"));
    QCOMPARE(ListFolder(window.lv_2), drive.toUpper() + QStringLiteral("/"));
}

void Unit_Main_Windows_test::driveLetterInFolderBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");  // as the window keeps it
    const QString lower = SystemDrive().toLower();
    const QString upper = SystemDrive().toUpper();
    QTest::newRow("bare drive, small letter") << lower << lower + "\\";
    QTest::newRow("bare drive, capital") << upper << upper + "\\";
    QTest::newRow("drive root") << upper + "\\" << upper + "\\";
    QTest::newRow("drive root, forward slash") << lower + "/" << lower + "/";
}

// A bare drive letter means the root of that drive, not the current folder on it.
void Unit_Main_Windows_test::driveLetterInFolderBox() {
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    PolishFolder elsewhere;
    auto window = NewWindow();
    Type(window->edt_1, window->btn_SourceChange, Native(elsewhere.path()));
    Type(window->edt_2, window->btn_DestChange, Native(elsewhere.path()));

    BoxAnswerer answerer;
    Type(window->edt_1, window->btn_SourceChange, typed);
    Type(window->edt_2, window->btn_DestChange, typed);

    QCOMPARE(answerer.seen().size(), 0);
    QCOMPARE(window->SourceFolder(), folder);
    QCOMPARE(window->DestinationFolder(), folder);
    QCOMPARE(ListFolder(window->lv_1), SystemDrive().toUpper() + "/");
    QCOMPARE(ListFolder(window->lv_2), SystemDrive().toUpper() + "/");
}

// Into the root of the system drive through the window, then in place there with the backup
// beside the file.
void Unit_Main_Windows_test::driveRootAsDestinationAndInPlace() {
    RootFile root;
    if (!root.Writable()) {
        QSKIP("no files may be created at the root of the system drive here");
    }
    PolishFolder source;
    const QByteArray mazovia = AddressFile(2, kA_Mazovia);
    const QByteArray cp852 = AddressFile(2, kA_CP852);
    WriteFile(QDir(source.path()).filePath(root.name()), mazovia);
    auto window = NewWindow();
    Type(window->edt_1, window->btn_SourceChange, Native(source.path()));
    Type(window->edt_2, window->btn_DestChange, SystemDrive().toLower());
    QVERIFY(WaitForNames(window->lv_1, {root.name()}));
    QVERIFY(SelectRow(window->lv_1, root.name()));

    {
        BoxAnswerer into;
        window->btn_Adresy->click();
        QCOMPARE(into.seen().size(), 0);
    }
    QCOMPARE(ReadFile(root.path()), cp852);
    QVERIFY(WaitForName(window->lv_2, root.name()));

    // In place at the root: the file's own question, then the backup C:\NAMEtemp08.
    Type(window->edt_1, window->btn_SourceChange, SystemDrive().toLower() + "\\");
    QVERIFY(WaitForName(window->lv_1, root.name()));
    QVERIFY(SelectRow(window->lv_1, root.name()));
    BoxAnswerer inPlace({QMessageBox::Yes});
    window->btn_Adresy->click();

    QCOMPARE(inPlace.seen().size(), 1);
    QCOMPARE(inPlace.seen()[0].text, OverwriteQuestion(root.path()));
    QCOMPARE(ReadFile(root.path() + "temp08"), cp852);
    QVERIFY(QFile::exists(root.path()));
}

// Folders with Polish letters: the question names the destination by its whole path in
// capitals; the answer Yes replaces the file, which keeps one entry in its folder.
void Unit_Main_Windows_test::wholePathUpperCasedInOverwriteQuestion() {
    PolishFolder temp;
    const QString from = temp.filePath(QStringLiteral("dane ąęł/źródło"));
    const QString to = temp.filePath(QStringLiteral("cel żółw"));
    QVERIFY(QDir().mkpath(from));
    QVERIFY(QDir().mkpath(to));
    WriteFile(from + "/adresy żółw.rek", AddressFile(3, kA_Mazovia));
    WriteFile(to + "/adresy żółw.rek", "an older file");
    auto window = NewWindow();
    Type(window->edt_1, window->btn_SourceChange, Native(from));
    Type(window->edt_2, window->btn_DestChange, Native(to));
    QVERIFY(WaitForNames(window->lv_1, {"adresy żółw.rek"}));
    QVERIFY(SelectRow(window->lv_1, "adresy żółw.rek"));

    BoxAnswerer answerer({QMessageBox::Yes});
    window->btn_Adresy->click();

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].caption, QStringLiteral("Pytanie zasadnicze"));
    QCOMPARE(answerer.seen()[0].text, OverwriteQuestion(to + "/adresy żółw.rek"));
    QVERIFY(answerer.seen()[0].text.contains(QStringLiteral("\\CEL ŻÓŁW\\ADRESY ŻÓŁW.REK")));
    QCOMPARE(answerer.seen()[0].icon, QMessageBox::Warning);
    QVERIFY(answerer.seen()[0].iconShown);
    QCOMPARE(answerer.seen()[0].buttonTexts, (QStringList{"&Yes", "&No"}));
    QCOMPARE(Entries(to).size(), 1);
    QCOMPARE(Entries(to)[0].toUpper(), QStringLiteral("ADRESY ŻÓŁW.REK"));
    QCOMPARE(ReadFile(to + "/ADRESY ŻÓŁW.REK"), AddressFile(3, kA_CP852));
    QCOMPARE(ReadFile(from + "/adresy żółw.rek"), AddressFile(3, kA_Mazovia));
}

// Source and destination one folder: the file is converted where it stands and the
// unconverted one kept as NAMEtemp08; a second conversion asks about that backup by its whole
// upper-cased path, and No leaves both files as they are. The boxes speak Polish, as the
// program's do on any Windows.
void Unit_Main_Windows_test::inPlaceKeepsTheBackup() {
    QTranslator polish;
    QVERIFY(LoadPolishQtTranslation(polish));
    QCoreApplication::installTranslator(&polish);
    PolishFolder folder;
    const QString file = folder.filePath("łódź adresy.rek");
    const QByteArray mazovia = AddressFile(2, kA_Mazovia);
    const QByteArray cp852 = AddressFile(2, kA_CP852);
    WriteFile(file, mazovia);
    auto window = NewWindow();
    Type(window->edt_1, window->btn_SourceChange, Native(folder.path()));
    window->btn_1->click();
    QVERIFY(WaitForNames(window->lv_1, {"łódź adresy.rek"}));
    QVERIFY(SelectRow(window->lv_1, "łódź adresy.rek"));

    {
        BoxAnswerer first({QMessageBox::Yes});
        window->btn_Adresy->click();
        QCOMPARE(first.seen().size(), 1);
        QCOMPARE(first.seen()[0].text, OverwriteQuestion(file));
        QCOMPARE(first.seen()[0].buttonTexts, (QStringList{"&Tak", "&Nie"}));
    }
    // The backup bears the upper-cased name; the file keeps its own in the letters that the
    // file system keeps (Wine the old ones, Windows may take the upper-cased).
    const QString name = NameIn(folder.path(), "ŁÓDŹ ADRESY.REK");
    QCOMPARE(Entries(folder.path()).size(), 2);
    QVERIFY(Entries(folder.path()).contains("ŁÓDŹ ADRESY.REKtemp08"));
    QCOMPARE(ReadFile(folder.filePath(name)), cp852);
    QCOMPARE(ReadFile(folder.filePath("ŁÓDŹ ADRESY.REKtemp08")), mazovia);
    QVERIFY(WaitForNames(window->lv_2, {name, "ŁÓDŹ ADRESY.REKtemp08"}));

    QVERIFY(WaitForNames(window->lv_1, {name, "ŁÓDŹ ADRESY.REKtemp08"}));
    QVERIFY(SelectRow(window->lv_1, name));
    BoxAnswerer second({QMessageBox::Yes, QMessageBox::No});
    window->btn_Adresy->click();

    QCOMPARE(second.seen().size(), 2);
    QCOMPARE(second.seen()[1].caption, QStringLiteral("Zapytanie strategiczne"));
    QVERIFY2(second.seen()[1].text.contains("\n" + EngineText(folder.filePath("ŁÓDŹ ADRESY.REK")) +
                                            "temp08\n"),
             qPrintable(second.seen()[1].text));
    QCOMPARE(second.seen()[1].icon, QMessageBox::Question);
    QVERIFY(second.seen()[1].iconShown);
    QCOMPARE(second.seen()[1].buttonTexts, (QStringList{"&Tak", "&Nie"}));
    QCOMPARE(ReadFile(folder.filePath(name)), cp852);
    QCOMPARE(ReadFile(folder.filePath("ŁÓDŹ ADRESY.REKtemp08")), mazovia);
    QCoreApplication::removeTranslator(&polish);
}

// A folder on a drive that is not there: the error box with its stop icon and OK.
void Unit_Main_Windows_test::badFolderOnAnotherDrive() {
    QString missing;
    for (char letter = 'q'; letter <= 'y' && missing.isEmpty(); ++letter) {
        const QString drive = QStringLiteral("%1:").arg(QLatin1Char(letter));
        if (!QFileInfo::exists(drive + "/")) {
            missing = drive + QStringLiteral("\\dane");
        }
    }
    QVERIFY(!missing.isEmpty());
    auto window = NewWindow();

    BoxAnswerer answerer;
    Type(window->edt_1, window->btn_SourceChange, missing);

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].text, QStringLiteral("Error setting path: \"%1\"").arg(missing));
    QCOMPARE(answerer.seen()[0].caption, ProgramTitle());
    QCOMPARE(answerer.seen()[0].icon, QMessageBox::Critical);
    QVERIFY(answerer.seen()[0].iconShown);
    QCOMPARE(answerer.seen()[0].buttonTexts, QStringList{"OK"});
    QCOMPARE(window->SourceFolder(), SystemDrive().toUpper() + "\\");
}

QTEST_MAIN(Unit_Main_Windows_test)
#include "Unit_Main_Windows_test.moc"
