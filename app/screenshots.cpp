// Draws the program's windows into PNG files, so that their look can be reviewed without a
// display: both editions' main windows with a folder of sample files listed and the status line
// after a batch, the help window, the About window, the progress window, the preview, and the
// window of a whole folder's conversion with its plan and after it. Run
// offscreen (QT_QPA_PLATFORM=offscreen) by the "screenshots" target; the one argument is the folder
// for the pictures.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <filesystem>
#include <functional>

#include "app/Unit_Katalog.h"
#include "app/Unit_Main.h"
#include "app/Unit_Podglad.h"
#include "app/Unit_Postep.h"
#include "app/about/Unit_about.h"
#include "app/help/Unit_Help.h"
#include "charset/CodePages.h"
#include "charset/PlLetters.h"

namespace {

struct SampleFile {
    const char* name;
    qint64 size;
};

// A few files as a KV720 data folder holds them, whole records each.
constexpr SampleFile kSamples[] = {
    {"ADRESY.REK", 557 * 12},    {"DOSTAWCY.REK", 557 * 3 + 100},
    {"FAKT2008.REK", 4642 * 25}, {"KASA.REK", 131 * 40},
    {"KV720.CNF", 3299},         {"NOTA2008.REK", 2254 * 2},
    {"TOWAR.REK", 463 * 120},    {"ZAKUPY.REK", 3941 * 7},
    {"SZABLON.REK", 5341},       {"ZAMK2008.REK", 4597 * 4},
};

// Text in Mazovia, as KV720 for DOS wrote it.
QByteArray Mazovia(const QString& text) {
    return QByteArray::fromStdString(
        konwpl::FromUtf8(text.toStdString(), konwpl::PlCharset::Mazovia));
}

// Addresses in the standard layout: a name (field 1 at byte 4), a street (field 2 at byte 45)
// and a town (field 6 at byte 179), the other fields empty.
QByteArray Addresses() {
    const char* const rows[][3] = {
        {"Zakład Usług Leśnych Sp. z o.o.", "ul. Źródlana 12", "Łódź"},
        {"Piekarnia Żytnia", "ul. Gęsia 5", "Gdańsk"},
        {"Hurtownia Spożywcza Łączność", "al. Jerozolimskie 101", "Warszawa"},
        {"Gospodarstwo Rolne Ślęża", "Sobótka 44", "Świdnica"},
    };
    QByteArray file;
    for (int i = 0; i < 12; ++i) {
        QByteArray record(557, '\0');
        const auto put = [&](int offset, const char* text) {
            const QByteArray bytes = Mazovia(QString::fromUtf8(text));
            record[offset] = char(bytes.size());
            record.replace(offset + 1, int(bytes.size()), bytes);
        };
        put(4, rows[i % 4][0]);
        put(45, rows[i % 4][1]);
        put(179, rows[i % 4][2]);
        file += record;
    }
    return file;
}

bool WaitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int ShownRows(const QTableView* list) {
    return list->model()->rowCount(list->rootIndex());
}

bool Save(QWidget* window, const QDir& folder, const QString& name) {
    window->show();
    QApplication::processEvents();
    const QString path = folder.filePath(name);
    const bool saved = window->grab().save(path);
    QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << '\n';
    return saved;
}

bool SaveMainWindow(konwpl::Edition edition, const QString& samples, const QDir& folder,
                    const QString& name) {
    Tfrm_Main window(edition);
    window.edt_1->setText(QDir::toNativeSeparators(samples));
    window.btn_SourceChange->click();
    window.btn_1->click();
    window.show();
    const int count = int(std::size(kSamples));
    if (!WaitUntil(
            [&] { return ShownRows(window.lv_1) == count && ShownRows(window.lv_2) == count; })) {
        QTextStream(stderr) << "the sample folder did not load\n";
        return false;
    }
    // The list sorts its rows by name once they are in; give it the moment it takes.
    WaitUntil([deadline = QDeadlineTimer(300)] { return deadline.hasExpired(); });
    // Two rows selected, with the focus elsewhere, as they look before a button is pressed.
    const QModelIndex root = window.lv_1->rootIndex();
    for (const int row : {0, 1}) {
        window.lv_1->selectionModel()->select(
            window.lv_1->model()->index(row, 0, root),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The status line after "Adresy" over those two: the report is what the address records of
    // the two files come to; the samples themselves are not written.
    window.SetBatchRunner([](const konwpl::BatchRequest& request, konwpl::UserDialog&,
                             konwpl::ConvertText&, konwpl::BatchProgress& progress) {
        konwpl::BatchReport report;
        for (std::size_t i = 0; i < request.sources.size(); ++i) {
            const std::uint64_t size = std::filesystem::file_size(request.sources[i]);
            progress.FileStarted(i, request.sources.size(), request.sources[i], size);
            konwpl::FileReport file(request.sources[i], konwpl::FileOutcome::Converted);
            file.destination = request.destDir / request.sources[i].filename();
            file.records = size / 557;
            file.droppedBytes = size % 557;
            progress.FileDone(file);
            report.files.push_back(file);
        }
        return report;
    });
    window.btn_Adresy->click();
    window.btn_Adresy->setFocus();
    QApplication::processEvents();
    const bool saved = Save(&window, folder, name);
    Save(window.frm_Pomoc, folder, QStringLiteral("help.png"));
    Save(window.frm_about, folder, QStringLiteral("about.png"));
    // The progress window as a long batch shows it, in its second file.
    window.frm_Postep->ShowFile(1, 2, QStringLiteral("DOSTAWCY.REK"), 557 * 3 + 100);
    window.frm_Postep->ShowDone(700);
    Save(window.frm_Postep, folder, QStringLiteral("progress.png"));
    window.frm_Postep->hide();
    // The preview of the first sample, the address file with Mazovia texts, shown at first in
    // the source encoding chosen (MAZovia).
    if (edition == konwpl::Edition::Standard) {
        try {
            window.frm_Podglad->Load(window.SelectedSources().front(), edition,
                                     window.Chosen().from);
        } catch (const std::exception& error) {
            QTextStream(stderr) << error.what() << '\n';
            return false;
        }
        Save(window.frm_Podglad, folder, QStringLiteral("preview.png"));
        window.frm_Podglad->hide();
        // The sample folder's plan into a new folder, to CP-852, and the same window once the
        // plan is carried out (into a temporary folder: the samples stay as they are).
        QTemporaryDir target;
        const auto path = [](const QString& text) {
            return std::filesystem::path(text.toStdU16String());
        };
        if (!window.frm_Katalog->Load(path(window.SourceFolder()), path(target.path()),
                                      konwpl::PlCharset::CP852)) {
            return false;
        }
        Save(window.frm_Katalog, folder, QStringLiteral("folder-plan.png"));
        window.frm_Katalog->btn_Konwertuj->click();
        // The row's selectors, gone with the choices, leave once the event loop comes round.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Save(window.frm_Katalog, folder, QStringLiteral("folder-done.png"));
        window.frm_Katalog->hide();
    }
    return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    if (!QDir().mkpath(folder.path())) {
        QTextStream(stderr) << "cannot create " << folder.path() << '\n';
        return 1;
    }
    QTemporaryDir samples;
    for (const SampleFile& sample : kSamples) {
        QFile file(QDir(samples.path()).filePath(QString::fromLatin1(sample.name)));
        const QByteArray content = QString::fromLatin1(sample.name) == QLatin1String("ADRESY.REK")
                                       ? Addresses()
                                       : QByteArray();
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
            !file.resize(sample.size)) {
            QTextStream(stderr) << "cannot write " << file.fileName() << '\n';
            return 1;
        }
    }
    const bool standard = SaveMainWindow(konwpl::Edition::Standard, samples.path(), folder,
                                         QStringLiteral("main-standard.png"));
    const bool exported = SaveMainWindow(konwpl::Edition::Export, samples.path(), folder,
                                         QStringLiteral("main-export.png"));
    return standard && exported ? 0 : 1;
}
