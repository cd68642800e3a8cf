// The main window from the keyboard alone: Tab leaves a file list for the next control, files
// are selected with the arrows, Shift and Ctrl+Space, Enter presses the focused button, and a
// whole conversion is done without the mouse.
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/Unit_Main.h"
#include "convert/Questions.h"
#include "tests/app/WindowTests.h"

using namespace konwpl;
using namespace windowtests;

namespace {

// A key as the user types it: to whatever has the focus.
void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // QVERIFY inside this void helper records the failure and returns from the helper only, so the
    // calling test goes on with its next step after a missing focus.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, key, modifiers);
}

// Letter by letter, Polish ones too (QTest::keyClicks types Latin-1 only).
void TypeText(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    for (const QChar letter : text) {
        // Each character goes out as a click with Qt::Key_unknown and the character as the event's
        // text, so a line edit inserts it from the text alone; this is how letters such as ż reach
        // the box.
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
}

// Returns null when the window does not become active within qWaitForWindowActive's timeout;
// callers QVERIFY the result, because every typed key goes to QApplication::focusWidget, which
// stays empty for a window that is not active.
std::unique_ptr<Tfrm_Main> ActiveWindow(Edition edition = Edition::Standard) {
    auto window = NewWindow(edition);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) {
        return nullptr;
    }
    return window;
}

// Tab from the focused control until `target` has the focus; false after a whole round.
bool TabTo(QWidget* target) {
    // The 60 steps bound the walk: when Tab never reaches `target`, the loop stops and the result
    // is false instead of cycling forever.
    for (int step = 0; step < 60 && QApplication::focusWidget() != target; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

// Keeps only the file names, in the order SelectedSources gives them; the tests compare with
// ordered lists, so that order is part of what they check.
QStringList SelectedNames(const Tfrm_Main& window) {
    QStringList names;
    for (const std::filesystem::path& source : window.SelectedSources()) {
        names << QString::fromStdU16String(source.filename().u16string());
    }
    return names;
}

// Answers every modal box that a step opens with one key, typed to whatever has the focus in
// the box, and notes the caption and the default button of each.
class KeyAnswerer : public QObject {
public:
    // The timer fires every 10 ms inside the nested event loop of each modal box, which blocks the
    // test's own code, and keeps firing for as long as the answerer lives.
    explicit KeyAnswerer(Qt::Key key) : key_(key) {
        connect(&timer_, &QTimer::timeout, this, &KeyAnswerer::Look);
        timer_.start(10);
    }
    // One entry per answered box, in the order the boxes came up; captions and defaults stay
    // index-aligned.
    QStringList captions;
    QList<QMessageBox::StandardButton> defaults;

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // answered_ is a QPointer, so it becomes null once the box is destroyed; until then, a box
        // that is still visible after its key is never answered or recorded twice.
        if (box == nullptr || !box->isVisible() || box == answered_) {
            return;
        }
        answered_ = box;
        captions << box->windowTitle();
        // A box with no default button is recorded as QMessageBox::NoButton, so the list still has
        // one entry per box.
        defaults << (box->defaultButton() ? box->standardButton(box->defaultButton())
                                          : QMessageBox::NoButton);
        // The key goes to the control that has the focus inside the box, or to the box itself when
        // none does, just as a real key press would.
        QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, key_);
    }

    Qt::Key key_;
    QTimer timer_;
    QPointer<QMessageBox> answered_;
};

}  // namespace

class Keyboard_test : public QObject {
    Q_OBJECT

private slots:
    void tabLeavesList_data();
    void tabLeavesList();
    void selectFromKeyboard_data();
    void selectFromKeyboard();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void enterInFolderBoxAppliesFolder_data();
    void enterInFolderBoxAppliesFolder();
    void conversionByKeyboardAlone_data();
    void conversionByKeyboardAlone();
    void noIsTheDefault_data();
    void noIsTheDefault();
    void enterTwiceInPlaceKeepsBothFiles();
};

// For each edition there are four rows: Tab and Shift+Tab, from the source list and from the
// destination list, each naming the control expected to get the focus.
void Keyboard_test::tabLeavesList_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<bool>("destination");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("next");
    for (const auto& [edition, tag] :
         {std::pair{Edition::Standard, "standard"}, std::pair{Edition::Export, "export"}}) {
        QTest::addRow("%s: Tab in lv_1", tag) << edition << false << false << "edt_2";
        QTest::addRow("%s: Shift+Tab in lv_1", tag)
            << edition << false << true << "btn_SourceChange";
        QTest::addRow("%s: Tab in lv_2", tag) << edition << true << false << "cbb_1";
        QTest::addRow("%s: Shift+Tab in lv_2", tag) << edition << true << true << "btn_1";
    }
}

// Tab goes on to the next control at once, whichever row is current, and leaves the
// selection as it was.
void Keyboard_test::tabLeavesList() {
    QFETCH(Edition, edition);
    QFETCH(bool, destination);
    QFETCH(bool, backwards);
    QFETCH(QString, next);
    PolishFolder folder;
    for (const char* name : {"A.REK", "B.REK", "C.REK"}) {
        WriteFile(folder.filePath(name), "x");
    }
    auto window = ActiveWindow(edition);
    QVERIFY(window != nullptr);
    Apply(window->edt_1, window->btn_SourceChange, folder.path());
    Apply(window->edt_2, window->btn_DestChange, folder.path());
    // Both folder boxes are applied to the same folder, so either list shows the three files.
    QTableView* list = destination ? window->lv_2 : window->lv_1;
    QVERIFY(WaitForNames(list, {"A.REK", "B.REK", "C.REK"}));
    list->setFocus();
    Type(Qt::Key_Down);
    Type(Qt::Key_Down);  // B.REK selected
    // The selection is saved before Tab, so the last comparison proves that leaving the list
    // changed nothing.
    const QModelIndexList selected = list->selectionModel()->selectedRows();

    if (backwards) {
        // Shift+Tab arrives as Qt::Key_Backtab with the Shift modifier, and is typed here that
        // way.
        Type(Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        Type(Qt::Key_Tab);
    }

    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
    QCOMPARE(list->selectionModel()->selectedRows(), selected);
}

void Keyboard_test::selectFromKeyboard_data() {
    // Each row's keys are typed in order once Tab has put the focus in lv_1; the list then holds
    // A.REK, B.REK and C.REK.
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QStringList>("selected");
    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    const auto shift = [](Qt::Key key) { return QKeyCombination(Qt::ShiftModifier, key); };
    const QKeyCombination down(Qt::Key_Down);
    const QKeyCombination space(Qt::Key_Space);
    QTest::newRow("entering the list selects nothing") << QList<QKeyCombination>{} << QStringList{};
    QTest::newRow("Space: the current row") << QList{space} << QStringList{"A.REK"};
    // After Tab the current row is A.REK with nothing selected; two Downs move to C.REK and select
    // it alone.
    QTest::newRow("arrow: one row") << QList{down, down} << QStringList{"C.REK"};
    QTest::newRow("Shift+arrows: a run") << QList{space, shift(Qt::Key_Down), shift(Qt::Key_Down)}
                                         << QStringList{"A.REK", "B.REK", "C.REK"};
    // Space selects A.REK; the two Ctrl+Down presses move the current row to C.REK without
    // changing the selection, and Ctrl+Space adds C.REK.
    QTest::newRow("Ctrl+arrows and Ctrl+Space: rows apart")
        << QList{space, ctrl(Qt::Key_Down), ctrl(Qt::Key_Down), ctrl(Qt::Key_Space)}
        << QStringList{"A.REK", "C.REK"};
    // Space selects A.REK, Ctrl+Down moves to B.REK, and the first Ctrl+Space adds B.REK while the
    // second takes it out again.
    QTest::newRow("Ctrl+Space again: taken out")
        << QList{space, ctrl(Qt::Key_Down), ctrl(Qt::Key_Space), ctrl(Qt::Key_Space)}
        << QStringList{"A.REK"};
    // With three rows, Page Down reaches C.REK, and Shift+Page Up extends the run back to A.REK.
    QTest::newRow("Page Down, Shift+Page Up: all")
        << QList{QKeyCombination(Qt::Key_PageDown), shift(Qt::Key_PageUp)}
        << QStringList{"A.REK", "B.REK", "C.REK"};
    const QKeyCombination end(Qt::Key_End);
    QTest::newRow("End: the last row") << QList{end} << QStringList{"C.REK"};
    QTest::newRow("End, Home: the first row")
        << QList{end, QKeyCombination(Qt::Key_Home)} << QStringList{"A.REK"};
    QTest::newRow("Shift+End: a run to the last row")
        << QList{space, down, shift(Qt::Key_End)} << QStringList{"B.REK", "C.REK"};
    // Ctrl+End moves the current row to C.REK and leaves A.REK as the only selected row, until
    // Ctrl+Space adds C.REK.
    QTest::newRow("Ctrl+End: there without selecting")
        << QList{space, ctrl(Qt::Key_End), ctrl(Qt::Key_Space)} << QStringList{"A.REK", "C.REK"};
}

// Into the list with Tab from its refresh button, as a keyboard user comes.
void Keyboard_test::selectFromKeyboard() {
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QStringList, selected);
    PolishFolder folder;
    for (const char* name : {"A.REK", "B.REK", "C.REK"}) {
        WriteFile(folder.filePath(name), "x");
    }
    auto window = ActiveWindow();
    QVERIFY(window != nullptr);
    Apply(window->edt_1, window->btn_SourceChange, folder.path());
    QVERIFY(WaitForNames(window->lv_1, {"A.REK", "B.REK", "C.REK"}));
    // Starting on the refresh button makes the QCOMPARE below check the tab order into the list
    // before any key of the row is typed.
    window->btn_SourceChange->setFocus();
    Type(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->lv_1);

    for (const QKeyCombination key : keys) {
        Type(key.key(), key.keyboardModifiers());
    }
    QCOMPARE(SelectedNames(*window), selected);
}

// 2 editions × 4 buttons × 3 keys gives 24 rows; each key is stored as an int and turned back into
// a key with Qt::Key(key).
void Keyboard_test::enterPressesFocusedButton_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const auto& [edition, tag] :
         {std::pair{Edition::Standard, "standard"}, std::pair{Edition::Export, "export"}}) {
        for (const char* button : {"btn_Adresy", "btn_Copy", "btn_KonwBin", "btn_Sprzedaz"}) {
            for (const auto& [key, keyName] :
                 {std::pair{Qt::Key_Return, "Return"}, std::pair{Qt::Key_Enter, "Enter"},
                  std::pair{Qt::Key_Space, "Space"}}) {
                QTest::addRow("%s %s %s", tag, button, keyName)
                    << edition << QString(button) << int(key);
            }
        }
    }
}

// Enter, the Enter of the number pad and Space press a focused type button: one batch.
void Keyboard_test::enterPressesFocusedButton() {
    QFETCH(Edition, edition);
    QFETCH(QString, button);
    QFETCH(int, key);
    auto window = ActiveWindow(edition);
    QVERIFY(window != nullptr);
    // The recorder's runner takes the place of the real batch run, so pressing a type button only
    // records a request and converts nothing.
    Recorder recorder;
    window->SetBatchRunner(recorder.runner());
    auto* pressed = window->findChild<QPushButton*>(button);
    pressed->setFocus();

    Type(Qt::Key(key));

    QCOMPARE(recorder.requests.size(), std::size_t{1});
    // After the press the focus is still on the pressed button.
    QCOMPARE(QApplication::focusWidget(), pressed);
}

void Keyboard_test::enterInFolderBoxAppliesFolder_data() {
    QTest::addColumn<bool>("destination");
    QTest::addColumn<bool>("onButton");
    QTest::newRow("Enter in edt_1") << false << false;
    QTest::newRow("Enter in edt_2") << true << false;
    QTest::newRow("Enter on btn_SourceChange") << false << true;
    QTest::newRow("Enter on btn_DestChange") << true << true;
}

// Enter in a folder box applies its folder, and so does Enter on the refresh button beside it;
// no type button is pressed.
void Keyboard_test::enterInFolderBoxAppliesFolder() {
    // The onButton rows type the folder into the box, Tab to the refresh button beside it, and
    // press Enter there.
    QFETCH(bool, destination);
    QFETCH(bool, onButton);
    PolishFolder folder;
    auto window = ActiveWindow();
    QVERIFY(window != nullptr);
    Recorder recorder;
    window->SetBatchRunner(recorder.runner());
    QLineEdit* box = destination ? window->edt_2 : window->edt_1;
    QPushButton* refresh = destination ? window->btn_DestChange : window->btn_SourceChange;
    box->setFocus();
    // Everything is selected first, so the typed path replaces the text the box held.
    box->selectAll();
    TypeText(BoxText(folder.path()));
    if (onButton) {
        Type(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), refresh);
    }

    Type(Qt::Key_Return);

    // The folder that was not typed into must still equal the root path in native separators, so
    // Enter changed only the box it was typed in.
    const QString root = QDir::toNativeSeparators(QDir::rootPath());
    QCOMPARE(destination ? window->DestinationFolder() : window->SourceFolder(),
             BoxText(folder.path()));
    QCOMPARE(destination ? window->SourceFolder() : window->DestinationFolder(), root);
    // An empty request list shows that Enter reached no type button.
    QVERIFY(recorder.requests.empty());
}

void Keyboard_test::conversionByKeyboardAlone_data() {
    QTest::addColumn<Edition>("edition");
    QTest::newRow("standard") << Edition::Standard;
    QTest::newRow("export") << Edition::Export;
}

// Both folders typed, the encodings chosen, two of three files selected, "Adresy" pressed:
// all without the mouse. The export edition's address records are larger; its file is a
// copy without conversion.
void Keyboard_test::conversionByKeyboardAlone() {
    QFETCH(Edition, edition);
    PolishFolder source;
    PolishFolder destination;
    // The texts use Polish letters, so any decoding with the wrong code page changes the compared
    // bytes.
    const QString first = QStringLiteral("Zażółć gęślą jaźń");
    const QString last = QStringLiteral("ŚĆ ŻŹ Ń");
    // All three files hold the same Mazovia record; B.REK stays unselected, which shows that only
    // the selected files are written.
    const QByteArray mazovia = AddressRecord(first, last, PlCharset::Mazovia);
    WriteFile(source.filePath("ADRESY.REK"), mazovia);
    WriteFile(source.filePath("B.REK"), mazovia);
    WriteFile(source.filePath("DOSTAWCY.REK"), mazovia);
    auto window = ActiveWindow(edition);
    QVERIFY(window != nullptr);

    window->edt_1->setFocus();
    window->edt_1->selectAll();
    TypeText(BoxText(source.path()));
    // Return applies the typed source folder, and the list is then expected to fill with the three
    // files.
    Type(Qt::Key_Return);
    QVERIFY(WaitForNames(window->lv_1, {"ADRESY.REK", "B.REK", "DOSTAWCY.REK"}));
    QVERIFY(TabTo(window->edt_2));
    window->edt_2->selectAll();
    TypeText(BoxText(destination.path()));
    Type(Qt::Key_Return);
    QCOMPARE(window->DestinationFolder(), BoxText(destination.path()));
    // cbb_2 is expected to start on CP-852; two Downs step to WIN1250, which the next line checks.
    QVERIFY(TabTo(window->cbb_2));
    Type(Qt::Key_Down);  // CP-852 -> MAZovia
    Type(Qt::Key_Down);  // -> WIN1250
    QCOMPARE(window->cbb_2->currentText(), QStringLiteral("WIN1250"));
    QVERIFY(TabTo(window->lv_1));
    // Space selects ADRESY.REK, the two Ctrl+Down presses skip B.REK to reach DOSTAWCY.REK, and
    // Ctrl+Space adds it.
    Type(Qt::Key_Space);
    Type(Qt::Key_Down, Qt::ControlModifier);
    Type(Qt::Key_Down, Qt::ControlModifier);
    Type(Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(SelectedNames(*window), (QStringList{"ADRESY.REK", "DOSTAWCY.REK"}));
    // The export edition presses btn_Copy instead of btn_Adresy.
    QPushButton* button = edition == Edition::Standard ? window->btn_Adresy : window->btn_Copy;
    QVERIFY(TabTo(button));

    Type(Qt::Key_Return);

    // The standard edition must write the record re-encoded to WIN1250; the export edition's copy
    // keeps the Mazovia bytes unchanged.
    const QByteArray expected =
        edition == Edition::Standard ? AddressRecord(first, last, PlCharset::Win1250) : mazovia;
    QCOMPARE(ReadFile(destination.filePath("ADRESY.REK")), expected);
    QCOMPARE(ReadFile(destination.filePath("DOSTAWCY.REK")), expected);
    // The unselected B.REK must not appear in the destination.
    QVERIFY(!QFile::exists(destination.filePath("B.REK")));
}

void Keyboard_test::noIsTheDefault_data() {
    // Rows come only from the Yes/No entries of kDialogForms, three keys for each one.
    QTest::addColumn<DialogTopic>("topic");
    QTest::addColumn<int>("key");
    for (const DialogForm& form : kDialogForms) {
        if (form.buttons != DialogButtons::YesNo) {
            continue;
        }
        for (const auto& [key, keyName] :
             {std::pair{Qt::Key_Return, "Return"}, std::pair{Qt::Key_Enter, "Enter"},
              std::pair{Qt::Key_Space, "Space"}}) {
            // Each row's name carries the topic number and its caption, so a failing row points to
            // its question.
            QTest::addRow("topic %d (%s), %s", int(form.topic), std::string(form.caption).c_str(),
                          keyName)
                << form.topic << int(key);
        }
    }
}

// Every Yes/No question of the conversion jobs: the key pressed on the default answers No.
void Keyboard_test::noIsTheDefault() {
    QFETCH(DialogTopic, topic);
    QFETCH(int, key);
    auto window = ActiveWindow();
    QVERIFY(window != nullptr);
    // The answerer exists before Ask runs, so its timer can answer inside the modal loop that Ask
    // opens.
    KeyAnswerer answerer{Qt::Key(key)};

    // The row's topic is passed in with a fixed overwrite question; the answer comes back only
    // after the answerer's key closes the box.
    const DialogAnswer answer =
        window->Ask("Plik X już istnieje!\rCzy na pewno go nadpisać?!", "Pytanie zasadnicze",
                    DialogIcon::Warning, DialogButtons::YesNo, topic);

    QCOMPARE(answer, DialogAnswer::No);
    // Exactly one box came up, and its default button was No.
    QCOMPARE(answerer.defaults, QList<QMessageBox::StandardButton>{QMessageBox::No});
}

// A file converted in place before, with its backup beside it, converted in place again by a
// user who presses Enter at every question: the first question, the overwrite, answers No, the
// backup question never comes, and both the file and its backup stay as they were.
void Keyboard_test::enterTwiceInPlaceKeepsBothFiles() {
    PolishFolder folder;
    const QString first = QStringLiteral("Zażółć gęślą jaźń");
    const QString last = QStringLiteral("ŚĆ ŻŹ Ń");
    const QByteArray original = AddressRecord(first, last, PlCharset::Mazovia);
    const QByteArray converted = AddressRecord(first, last, PlCharset::CP852);
    // ADRESY.REK already holds the CP-852 result, and ADRESY.REKtemp08 holds the Mazovia original
    // beside it.
    WriteFile(folder.filePath("ADRESY.REK"), converted);
    WriteFile(folder.filePath("ADRESY.REKtemp08"), original);
    auto window = ActiveWindow();
    QVERIFY(window != nullptr);
    Apply(window->edt_1, window->btn_SourceChange, folder.path());
    window->btn_1->click();
    QVERIFY(WaitForNames(window->lv_1, {"ADRESY.REK", "ADRESY.REKtemp08"}));
    // Only ADRESY.REK is selected; the backup file stays out of the batch.
    SelectRows(window->lv_1, {"ADRESY.REK"});
    // Return answers every box that comes up during the click below.
    KeyAnswerer answerer(Qt::Key_Return);

    window->btn_Adresy->click();

    // A single caption shows that the overwrite question was the only one asked.
    QCOMPARE(answerer.captions, QStringList{"Pytanie zasadnicze"});
    // Both files keep their earlier bytes, so answering No left them untouched.
    QCOMPARE(ReadFile(folder.filePath("ADRESY.REK")), converted);
    QCOMPARE(ReadFile(folder.filePath("ADRESY.REKtemp08")), original);
}

// QTEST_MAIN builds the QApplication and runs every private slot; the moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(Keyboard_test)
#include "Keyboard_test.moc"
