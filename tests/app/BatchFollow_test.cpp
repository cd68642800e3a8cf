// The main window while a batch runs and after it: no input reaches its buttons meanwhile and
// none waits to run afterwards, a long batch shows the progress window and stops at
// "Przerwij", and the status line says what was done, after a failure too.
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>

#include "app/BatchReportText.h"
#include "app/Unit_Main.h"
#include "app/Unit_Postep.h"
#include "convert/files/FileError.h"
#include "tests/app/WindowTests.h"

using namespace konwpl;
using namespace windowtests;
namespace fs = std::filesystem;

// Registering BatchSummary as a metatype lets reportText_data store it in a QTest column and lets
// reportText take it back out with QFETCH.
Q_DECLARE_METATYPE(konwpl::BatchSummary)

namespace {

// Work of `ms` milliseconds in blocks of 10, each followed by the engine's progress call, as a
// file of `bytes` is read; stops early when the front end says so. False when stopped.
bool Work(BatchProgress& progress, int ms, std::uint64_t bytes) {
    // Elapsed time bounds the loop, not a count of blocks, so the number of blocks depends on how
    // long each sleep and each progress call really take.
    QElapsedTimer clock;
    clock.start();
    std::uint64_t done = 0;
    while (clock.elapsed() < ms) {
        QThread::msleep(10);
        // Each block adds a fiftieth of the size plus one byte, capped at the size. For 1000 bytes
        // that is 21 per block, so done reaches 1000 on the 48th block, about half a second in.
        // After that KeepGoing keeps receiving the full size until the time runs out. The +1 keeps
        // done rising even for files under 50 bytes.
        done = std::min<std::uint64_t>(bytes, done + bytes / 50 + 1);
        if (!progress.KeepGoing(done)) {
            return false;
        }
    }
    return true;
}

// A converted file's report with its record count and the bytes left after its last whole record.
// The default of zero gives reports with no "pominięto" sentence.
FileReport Converted(const fs::path& source, std::uint64_t records, std::uint64_t dropped = 0) {
    FileReport report(source, FileOutcome::Converted);
    report.records = records;
    report.droppedBytes = dropped;
    return report;
}

// A batch of one type: each file's report carries its operation, as the batch driver's plan
// gives it.
BatchSummary Summary(TTypDokumentu type, std::size_t selected, std::vector<FileReport> files,
                     BatchEnd end = BatchEnd::Whole,
                     std::optional<fs::path> unfinished = std::nullopt) {
    // Every file gets the operation of the batch type, overwriting any it had. In the whole-text
    // row this alone turns "12 rekordów"-style counts into bytes and adds "jako tekst".
    for (FileReport& file : files) {
        file.operation = OperationOf(type, Edition::Standard).kind;
    }
    // The destination is always /dane/nowe, which reportText_data turns into native separators for
    // the expected texts.
    return {fs::path("/dane/nowe"), selected, std::move(files), end, std::move(unfinished)};
}

const fs::path kAdresy("/dane/ADRESY.REK");
const fs::path kDostawcy("/dane/DOSTAWCY.REK");
const fs::path kFakt("/dane/FAKT2008.REK");

}  // namespace

class BatchFollow_test : public QObject {
    Q_OBJECT

private slots:
    void countOf_data();
    void countOf();
    void reportText_data();
    void reportText();
    void statusLineAfterRealBatch();
    void statusLineAfterFailure();
    void statusLineNamesDroppedBytes_data();
    void statusLineNamesDroppedBytes();

    void shortBatchShowsNoProgress();
    void longBatchShowsProgress();
    void stopEndsBatchBetweenBlocks_data();
    void stopEndsBatchBetweenBlocks();
    void questionTimeDoesNotCount();

    void noInputReachesButtonsDuringBatch_data();
    void noInputReachesButtonsDuringBatch();
    void windowDoesNotCloseDuringBatch();
};

// Rows walk the Polish plural forms. 1 takes "plik". A last digit of 2–4 takes "pliki", unless the
// last two digits are 12–14. Everything else, zero included, takes "plików". So 22 and 124 give
// "pliki", while 12 and 112 give "plików".
void BatchFollow_test::countOf_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0 plików";
    QTest::newRow("1") << 1 << "1 plik";
    QTest::newRow("2") << 2 << "2 pliki";
    QTest::newRow("4") << 4 << "4 pliki";
    QTest::newRow("5") << 5 << "5 plików";
    QTest::newRow("11") << 11 << "11 plików";
    QTest::newRow("12") << 12 << "12 plików";
    QTest::newRow("14") << 14 << "14 plików";
    QTest::newRow("21") << 21 << "21 plików";
    QTest::newRow("22") << 22 << "22 pliki";
    QTest::newRow("112") << 112 << "112 plików";
    QTest::newRow("124") << 124 << "124 pliki";
}

void BatchFollow_test::countOf() {
    QFETCH(int, count);
    QFETCH(QString, text);
    // The int column is widened to std::uint64_t, the count type CountOf takes here.
    QCOMPARE(CountOf(std::uint64_t(count), "plik", "pliki", "plików"), text);
}

void BatchFollow_test::reportText_data() {
    QTest::addColumn<BatchSummary>("summary");
    QTest::addColumn<QString>("text");
    // Expected texts carry the destination in native form, so with backslash separators they hold
    // backslashes.
    const QString to = QDir::toNativeSeparators("/dane/nowe");
    // With nothing selected the text names no folder and only says nothing was done.
    QTest::newRow("nothing selected")
        << Summary(tdAdresy, 0, {}) << "Nie zaznaczono żadnego pliku źródłowego: nic nie zrobiono.";
    QTest::newRow("records") << Summary(tdAdresy, 2,
                                        {Converted(kAdresy, 12), Converted(kDostawcy, 3)})
                             << "Skonwertowano 2 pliki do " + to +
                                    ": ADRESY.REK (12 rekordów), DOSTAWCY.REK (3 rekordy).";
    QTest::newRow("one record") << Summary(tdAdresy, 1, {Converted(kAdresy, 1)})
                                << "Skonwertowano 1 plik do " + to + ": ADRESY.REK (1 rekord).";
    QTest::newRow("whole text: bytes")
        << Summary(tdCalyPlik, 1, {Converted(kAdresy, 1234)})
        << "Skonwertowano jako tekst 1 plik do " + to + ": ADRESY.REK (1234 bajty).";
    QTest::newRow("bytes dropped after the last whole record")
        << Summary(tdAdresy, 2, {Converted(kAdresy, 12), Converted(kDostawcy, 3, 100)})
        << "Skonwertowano 2 pliki do " + to +
               ": ADRESY.REK (12 rekordów), DOSTAWCY.REK (3 rekordy). "
               "DOSTAWCY.REK: pominięto 100 bajtów na końcu pliku.";
    QTest::newRow("one byte dropped") << Summary(tdAdresy, 1, {Converted(kAdresy, 0, 1)})
                                      << "Skonwertowano 1 plik do " + to +
                                             ": ADRESY.REK (0 rekordów). "
                                             "ADRESY.REK: pominięto 1 bajt na końcu pliku.";
    // Outcomes are grouped by kind, not listed in order. Both copied files come together although
    // a skipped one lies between them, and the refused file gets its own "Brak konwertera"
    // sentence.
    QTest::newRow("copied, skipped, refused")
        << Summary(tdNone, 4,
                   {{kAdresy, FileOutcome::Copied},
                    {kDostawcy, FileOutcome::Skipped},
                    {kFakt, FileOutcome::Copied},
                    {fs::path("/dane/TOWARID.REK"), FileOutcome::Refused}})
        << "Skopiowano bez konwersji 2 pliki do " + to +
               ": ADRESY.REK, FAKT2008.REK. Pominięto 1 plik: DOSTAWCY.REK. "
               "Brak konwertera dla: TOWARID.REK.";
    // An in-place report has the source as its own destination, and the text names the source's
    // folder "/dane" instead of the batch's "/dane/nowe".
    FileReport inPlace = Converted(kAdresy, 5);
    inPlace.destination = kAdresy;
    inPlace.inPlace = true;
    QTest::newRow("in place") << Summary(tdAdresy, 1, {inPlace})
                              << "Skonwertowano 1 plik w miejscu (w " +
                                     QDir::toNativeSeparators("/dane") +
                                     "): ADRESY.REK (5 rekordów).";
    QTest::newRow("all skipped") << Summary(tdAdresy, 2,
                                            {{kAdresy, FileOutcome::Skipped},
                                             {kDostawcy, FileOutcome::Skipped}})
                                 << "Pominięto 2 pliki: ADRESY.REK, DOSTAWCY.REK.";
    // Untouched files are the selected ones minus those done and the unfinished one. Here 3 − 1 −
    // 1 = 1 gives the singular sentence. The next row's 4 − 0 − 1 = 3 gives the plural sentence
    // with the count in parentheses.
    QTest::newRow("stopped in the second of three")
        << Summary(tdAdresy, 3, {Converted(kAdresy, 12)}, BatchEnd::Stopped, kDostawcy)
        << "Skonwertowano 1 plik do " + to +
               ": ADRESY.REK (12 rekordów). "
               "Przerwano na pliku DOSTAWCY.REK: plik docelowy bez "
               "zmian. Następnego pliku nie ruszono.";
    QTest::newRow("stopped in the first of four")
        << Summary(tdAdresy, 4, {}, BatchEnd::Stopped, kAdresy)
        << "Przerwano na pliku ADRESY.REK: plik docelowy bez zmian. "
           "Następnych plików (3) nie ruszono.";
    // A failure in the last of two leaves 2 − 1 − 1 = 0 untouched, so no sentence about following
    // files is added.
    QTest::newRow("failed in the second of two")
        << Summary(tdAdresy, 2, {Converted(kAdresy, 12)}, BatchEnd::Failed, kDostawcy)
        << "Skonwertowano 1 plik do " + to +
               ": ADRESY.REK (12 rekordów). "
               "Błąd przy pliku DOSTAWCY.REK: konwersję przerwano.";
}

void BatchFollow_test::reportText() {
    QFETCH(BatchSummary, summary);
    QFETCH(QString, text);
    QCOMPARE(ReportText(summary), text);
}

// Two address files through the real batch driver: the status line names both and their
// records.
void BatchFollow_test::statusLineAfterRealBatch() {
    // Both folders are temporary. ADRESY.REK holds two copies of one record and DOSTAWCY.REK one
    // copy, hence "2 rekordy" and "1 rekord" below.
    PolishFolder source;
    PolishFolder destination;
    const QByteArray record = AddressRecord("Łódź", "Źródlana", PlCharset::Mazovia);
    WriteFile(source.filePath("ADRESY.REK"), record + record);
    WriteFile(source.filePath("DOSTAWCY.REK"), record);
    auto window = NewWindow();
    // The status line starts empty, so whatever is read after the click comes from this batch.
    QCOMPARE(window->lbl_Status->text(), QString());
    Apply(window->edt_1, window->btn_SourceChange, source.path());
    Apply(window->edt_2, window->btn_DestChange, destination.path());
    QVERIFY(WaitForNames(window->lv_1, {"ADRESY.REK", "DOSTAWCY.REK"}));
    SelectRows(window->lv_1, {"ADRESY.REK", "DOSTAWCY.REK"});

    // The comparison straight after click() relies on the click returning only when the batch is
    // over.
    window->btn_Adresy->click();

    QCOMPARE(window->lbl_Status->text(), "Skonwertowano 2 pliki do " + BoxText(destination.path()) +
                                             ": ADRESY.REK (2 rekordy), DOSTAWCY.REK (1 rekord).");
    // The status area must be shown, not only filled with text.
    QVERIFY(window->scb_Status->isVisible());
}

// The first file done, the second fails: the status line says what was done before the error
// box comes up, and the box shows the failure.
void BatchFollow_test::statusLineAfterFailure() {
    auto window = NewWindow();
    // The stub finishes the first of three files with 100 bytes dropped, starts the second, and
    // throws a write error. The expected text shows the window turning that exception into a
    // failure at DOSTAWCY.REK, with 3 − 1 − 1 = 1 file untouched.
    window->SetBatchRunner(
        [](const BatchRequest&, UserDialog&, ConvertText&, BatchProgress& progress) -> BatchReport {
            progress.FileStarted(0, 3, kAdresy, 557 * 12);
            progress.FileDone(Converted(kAdresy, 12, 100));
            progress.FileStarted(1, 3, kDostawcy, 557);
            throw FileError(FileError::Step::Write, "/dane/nowe/DOSTAWCY.REK",
                            std::make_error_code(std::errc::no_space_on_device));
        });
    QString statusUnderBox;
    // Polls every 10 ms for a modal message box. When one is up, it copies the status text shown
    // beneath it and presses OK, so the click that raised it can return. The copied text proves
    // the status line was set before the box appeared.
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            statusUnderBox = window->lbl_Status->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    look.start(10);

    window->btn_Adresy->click();

    // The expected folder is taken from the window itself, since this test applies no destination.
    const QString done = "Skonwertowano 1 plik do " + window->DestinationFolder() +
                         ": ADRESY.REK (12 rekordów). ADRESY.REK: pominięto 100 bajtów na końcu "
                         "pliku. Błąd przy pliku DOSTAWCY.REK: konwersję przerwano. Następnego "
                         "pliku nie ruszono.";
    QCOMPARE(statusUnderBox, done);
    QCOMPARE(window->lbl_Status->text(), done);
}

void BatchFollow_test::statusLineNamesDroppedBytes_data() {
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<int>("recordSize");
    // Each edition has its own record size. Only the standard edition asks a question about it,
    // which the answerer below answers Yes.
    QTest::newRow("standard edition, Yes to the size question") << Edition::Standard << 557;
    QTest::newRow("export edition, no question") << Edition::Export << 685;
}

// Two whole address records and 100 bytes more, through the real batch driver: the bytes after
// the last whole record are left out, and the status line says so.
void BatchFollow_test::statusLineNamesDroppedBytes() {
    QFETCH(Edition, edition);
    QFETCH(int, recordSize);
    PolishFolder source;
    PolishFolder destination;
    // All zero bytes: two whole records plus 100, e.g. 2 × 557 + 100 = 1214 bytes in the standard
    // edition.
    WriteFile(source.filePath("DOSTAWCY.REK"), QByteArray(2 * recordSize + 100, '\0'));
    auto window = NewWindow(edition);
    Apply(window->edt_1, window->btn_SourceChange, source.path());
    Apply(window->edt_2, window->btn_DestChange, destination.path());
    QVERIFY(WaitForNames(window->lv_1, {"DOSTAWCY.REK"}));
    SelectRows(window->lv_1, {"DOSTAWCY.REK"});
    // The answerer holds one Yes. The check after the batch counts the boxes it met: one in the
    // standard edition, none in the export one.
    BoxAnswerer answerer({QMessageBox::Yes});

    window->btn_Adresy->click();

    QCOMPARE(answerer.seen().size(), edition == Edition::Standard ? 1 : 0);
    QCOMPARE(window->lbl_Status->text(),
             "Skonwertowano 1 plik do " + BoxText(destination.path()) +
                 ": DOSTAWCY.REK (2 rekordy). DOSTAWCY.REK: pominięto 100 bajtów na końcu pliku.");
    // Only the whole records are written, e.g. 1114 bytes in the standard edition.
    QCOMPARE(ReadFile(destination.filePath("DOSTAWCY.REK")).size(), 2 * recordSize);
}

void BatchFollow_test::shortBatchShowsNoProgress() {
    auto window = NewWindow();
    bool shown = false;
    window->SetBatchRunner(
        [&](const BatchRequest&, UserDialog&, ConvertText&, BatchProgress& progress) {
            progress.FileStarted(0, 1, kAdresy, 1000);
            Work(progress, 200, 1000);
            // Read while the batch is still running. A check only after the batch could not tell a
            // window that never came up from one that came and went.
            shown = window->frm_Postep->isVisible();
            progress.FileDone(Converted(kAdresy, 1));
            return BatchReport{};
        });

    window->btn_Adresy->click();

    QVERIFY(!shown);
    QVERIFY(!window->frm_Postep->isVisible());
}

// The window comes up after half a second: the file's number and name, the bar over its bytes;
// it is gone when the batch is over.
void BatchFollow_test::longBatchShowsProgress() {
    auto window = NewWindow();
    // A snapshot of the progress window taken from inside the runner, once in each file.
    struct Seen {
        bool visible;
        bool modal;
        QString file;
        QString name;
        int bar;
    };
    QList<Seen> seen;
    const auto look = [&] {
        const Tfrm_Postep* shown = window->frm_Postep;
        seen << Seen{shown->isVisible(), shown->isModal(), shown->lbl_1->text(),
                     shown->lbl_2->text(), shown->pgb_1->value()};
    };
    window->SetBatchRunner(
        [&](const BatchRequest&, UserDialog&, ConvertText&, BatchProgress& progress) {
            progress.FileStarted(0, 2, kAdresy, 1000);
            // 700 ms in the first file passes the half-second delay, so the first snapshot must
            // find the window visible and modal.
            Work(progress, 700, 1000);
            look();
            progress.FileDone(Converted(kAdresy, 1));
            progress.FileStarted(1, 2, kDostawcy, 2000);
            // A single progress call with 1000 of 2000 bytes sets the bar to 1000 / 2000 × 1000 =
            // 500. That shows the bar runs in thousandths of the current file, restarting with
            // each file.
            progress.KeepGoing(1000);
            look();
            progress.FileDone(Converted(kDostawcy, 2));
            return BatchReport{};
        });

    window->btn_Adresy->click();

    QCOMPARE(seen.size(), 2);
    QVERIFY(seen[0].visible);
    QVERIFY(seen[0].modal);
    QCOMPARE(seen[0].file, QStringLiteral("Plik 1 z 2"));
    QCOMPARE(seen[0].name, QStringLiteral("ADRESY.REK"));
    QVERIFY(seen[0].bar > 0);
    QCOMPARE(seen[1].file, QStringLiteral("Plik 2 z 2"));
    QCOMPARE(seen[1].name, QStringLiteral("DOSTAWCY.REK"));
    QCOMPARE(seen[1].bar, 500);  // half of the second file, in thousandths
    QCOMPARE(window->frm_Postep->btn_Przerwij->text(), QStringLiteral("Przerwij"));
    QVERIFY(!window->frm_Postep->isVisible());
    // No busy cursor may stay set once the batch is over.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void BatchFollow_test::stopEndsBatchBetweenBlocks_data() {
    QTest::addColumn<QString>("how");
    // Four ways to stop: a mouse click, Enter on the button, Escape on the window, and closing it.
    QTest::newRow("Przerwij clicked") << "click";
    QTest::newRow("Enter on Przerwij") << "enter";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close box") << "close";
}

// The user stops the batch in its first file of three: KeepGoing answers false at the next
// block, the batch ends there, and the status line says so.
void BatchFollow_test::stopEndsBatchBetweenBlocks() {
    QFETCH(QString, how);
    auto window = NewWindow();
    bool stopped = false;
    window->SetBatchRunner(
        [&](const BatchRequest&, UserDialog&, ConvertText&, BatchProgress& progress) {
            BatchReport report;
            progress.FileStarted(0, 3, kAdresy, 1000);
            // Work would run ten seconds unless stopped. Its false answer goes both into the
            // report and into the test's flag, and the 5 s limit below shows the stop came long
            // before the end.
            report.stopped = stopped = !Work(progress, 10000, 1000);
            return report;
        });
    QTimer stop;
    // Polls every 20 ms until the progress window is visible, then stops itself so the stopping
    // input is given once only.
    connect(&stop, &QTimer::timeout, [&] {
        Tfrm_Postep* shown = window->frm_Postep;
        if (!shown->isVisible()) {
            return;
        }
        stop.stop();
        if (how == "click") {
            QTest::mouseClick(shown->btn_Przerwij, Qt::LeftButton);
        } else if (how == "enter") {
            QTest::keyClick(shown->btn_Przerwij, Qt::Key_Return);
        } else if (how == "escape") {
            // Escape goes to the progress window itself, not to its button.
            QTest::keyClick(shown, Qt::Key_Escape);
        } else {
            shown->close();
        }
    });
    stop.start(20);
    QElapsedTimer clock;
    clock.start();

    window->btn_Adresy->click();

    QVERIFY(stopped);
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(window->lbl_Status->text(),
             QStringLiteral("Przerwano na pliku ADRESY.REK: plik docelowy bez zmian. "
                            "Następnych plików (2) nie ruszono."));
    QVERIFY(!window->frm_Postep->isVisible());
    // The window must be back out of its batch state, not only showing the text.
    QVERIFY(!window->BatchRunning());
}

// A question answered slowly at the start of a short batch does not bring up the progress
// window afterwards.
void BatchFollow_test::questionTimeDoesNotCount() {
    auto window = NewWindow();
    bool shown = false;
    window->SetBatchRunner(
        [&](const BatchRequest&, UserDialog& dialog, ConvertText&, BatchProgress& progress) {
            progress.FileStarted(0, 1, kAdresy, 1000);
            // The question goes through the UserDialog the runner was given, and it blocks until
            // the timer below answers it.
            dialog.Ask("Plik już istnieje!", "Pytanie zasadnicze", DialogIcon::Warning,
                       DialogButtons::YesNo, DialogTopic::Overwrite);
            // Only 100 ms of work follows the answer. If the roughly 800 ms spent on the question
            // counted, the half-second delay would be long past and the window would be up.
            Work(progress, 100, 1000);
            shown = window->frm_Postep->isVisible();
            progress.FileDone(Converted(kAdresy, 1));
            return BatchReport{};
        });
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Yes)->click();
        }
    });
    // The timer repeats, but only its first firing finds a box. Later firings find no modal widget
    // and do nothing.
    answer.start(800);  // the user thinks for most of a second

    window->btn_Adresy->click();

    QVERIFY(!shown);
}

void BatchFollow_test::noInputReachesButtonsDuringBatch_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("workMs");
    QTest::newRow("click, short batch") << "click" << 100;
    QTest::newRow("click, long batch") << "click" << 900;
    QTest::newRow("Space on a focused button, short batch") << "space" << 100;
    QTest::newRow("Space on a focused button, long batch") << "space" << 900;
    // Queued rows post the press and release instead of sending them. They wait in the event
    // queue, so they may be handled only after the batch returns, and they must still start
    // nothing then.
    QTest::newRow("click queued, handled after the batch") << "queued" << 100;
    QTest::newRow("click queued, long batch") << "queued" << 900;
}

// A second click on "Adresy" (and one on "Sprzedaż") during a batch starts nothing, during it
// or after it.
void BatchFollow_test::noInputReachesButtonsDuringBatch() {
    QFETCH(QString, input);
    QFETCH(int, workMs);
    auto window = NewWindow();
    // The window must be active so the Space rows can give keyboard focus to a button.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    std::vector<TTypDokumentu> batches;
    window->SetBatchRunner(
        [&](const BatchRequest& request, UserDialog&, ConvertText&, BatchProgress& progress) {
            batches.push_back(request.type);
            progress.FileStarted(0, 1, kAdresy, 1000);
            // Both the button that started this batch and another batch button are tried, so
            // neither a repeat nor a different batch may start.
            for (QPushButton* again : {window->btn_Adresy, window->btn_Sprzedaz}) {
                if (input == "click") {
                    QTest::mouseClick(again, Qt::LeftButton);
                } else if (input == "space") {
                    again->setFocus();
                    QTest::keyClick(again, Qt::Key_Space);
                } else {
                    // Press and release at the button's centre, with its global position, as a
                    // real click would arrive.
                    const QPoint inside = again->rect().center();
                    const QPoint global = again->mapToGlobal(inside);
                    QCoreApplication::postEvent(
                        again, new QMouseEvent(QEvent::MouseButtonPress, inside, global,
                                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                    QCoreApplication::postEvent(
                        again, new QMouseEvent(QEvent::MouseButtonRelease, inside, global,
                                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
                }
            }
            Work(progress, workMs, 1000);
            progress.FileDone(Converted(kAdresy, 1));
            return BatchReport{};
        });

    window->btn_Adresy->click();
    // The 50 ms wait gives any posted events time to be handled before the batches are counted.
    QTest::qWait(50);

    // Only the batch started by the first click ran.
    QCOMPARE(batches, std::vector<TTypDokumentu>{tdAdresy});
    QVERIFY(!window->BatchRunning());
    // Afterwards the buttons answer again.
    QTest::mouseClick(window->btn_Sprzedaz, Qt::LeftButton);
    // Once the batch is over, a real click starts the Sprzedaż batch, so the buttons were blocked
    // only while it ran.
    QCOMPARE(batches, (std::vector<TTypDokumentu>{tdAdresy, tdSprzedaz}));
}

void BatchFollow_test::windowDoesNotCloseDuringBatch() {
    auto window = NewWindow();
    // Starting at true means the check below fails unless close() really ran and was refused.
    bool closed = true;
    window->SetBatchRunner(
        [&](const BatchRequest&, UserDialog&, ConvertText&, BatchProgress& progress) {
            progress.FileStarted(0, 1, kAdresy, 1000);
            // Asked from inside the batch; close() returns false when the window refuses to close.
            closed = window->close();
            progress.FileDone(Converted(kAdresy, 1));
            return BatchReport{};
        });

    window->btn_Adresy->click();

    QVERIFY(!closed);
    QVERIFY(window->isVisible());
    QVERIFY(window->close());  // and afterwards it closes as ever
}

// QTEST_MAIN builds a QApplication, which the widget tests need, and runs every private slot as a
// test.
QTEST_MAIN(BatchFollow_test)
#include "BatchFollow_test.moc"
