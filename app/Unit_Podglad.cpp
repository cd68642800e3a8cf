/*
 * Builds the preview dialog and fills it from the core's FilePreview of one file. Load reads the
 * file, names up to three fitting types, fills the type selector while filling_ mutes it, sets the
 * shown encoding, and hands the preview to Show. Choosing another type rereads the file as that
 * type through ReadAs, which also ends in Show. Show writes the file line, then ShowLetters turns
 * the letter evidence into a message and enables btn_Ustaw only when there is a verdict, and
 * ShowValues decodes every value in cbb_Standard's encoding. Changing cbb_Standard only decodes
 * the kept preview again; the file is not reread.
 */
#include "app/Unit_Podglad.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/BatchReportText.h"
#include "app/Fonts.h"
#include "charset/CodePages.h"
#include "convert/Guard.h"

using namespace konwpl;

namespace {

// The types named above the list.
constexpr std::size_t kTypesNamed = 3;

// `share` is a fraction of one: 0.734 gives qRound(73.4) = 73, shown as "73%".
QString Percent(double share) {
    return QStringLiteral("%1%").arg(qRound(share * 100));
}

// The index counts entries as cbb_Standard lists them, one per kCharsetNames name in that order;
// ShowLetters walks the same indexes.
PlCharset CharsetOfEntry(int index) {
    return CharsetForSelector(index, PlCharset::Mazovia);
}

// The name of the encoding as the selectors list it.
QString NameOf(PlCharset charset) {
    // The text must equal cbb_Standard's item text, because setCurrentText selects an entry only
    // by an exact match; both come from the core's names as Latin-1.
    const std::string_view name = konwpl::CharsetName(charset);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// CountOf is given the singular, the few and the many form of the Polish word and picks one by the
// count.
QString Bytes(std::uint64_t count) {
    return CountOf(count, QStringLiteral("bajt"), QStringLiteral("bajty"),
                   QStringLiteral("bajtów"));
}

// Plain text, so a file name or a decoded value that looks like markup is shown as it stands.
QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

Tfrm_Podglad::Tfrm_Podglad(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Podglad"));
    setWindowTitle(QStringLiteral("Podgląd pliku"));
    setFont(WindowFont());
    resize(680, 500);

    lbl_Plik = NewLabel(this, "lbl_Plik");
    lbl_Plik->setFont(WindowFont(11, true));
    lbl_Typy = NewLabel(this, "lbl_Typy");
    cbb_Typ = new QComboBox(this);
    cbb_Typ->setObjectName(QStringLiteral("cbb_Typ"));
    lbl_Litery = NewLabel(this, "lbl_Litery");
    btn_Ustaw = new QPushButton(this);
    btn_Ustaw->setObjectName(QStringLiteral("btn_Ustaw"));
    btn_Ustaw->setAutoDefault(true);
    cbb_Standard = new QComboBox(this);
    cbb_Standard->setObjectName(QStringLiteral("cbb_Standard"));
    // These entries and their order are what CharsetOfEntry's indexes stand for.
    for (const std::string_view name : kCharsetNames) {
        cbb_Standard->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));
    }
    // Three columns to begin with; ShowValues sets two or three for each preview.
    tbl_Teksty = new QTableWidget(0, 3, this);
    tbl_Teksty->setObjectName(QStringLiteral("tbl_Teksty"));
    tbl_Teksty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbl_Teksty->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbl_Teksty->setTabKeyNavigation(false);
    tbl_Teksty->setWordWrap(false);
    tbl_Teksty->verticalHeader()->hide();
    tbl_Teksty->horizontalHeader()->setStretchLastSection(true);
    tbl_Teksty->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows one text line high plus 4 pixels, so more values fit than at the style's default
    // height.
    tbl_Teksty->verticalHeader()->setDefaultSectionSize(tbl_Teksty->fontMetrics().height() + 4);
    btn_Zamknij = new QPushButton(QStringLiteral("Zamknij"), this);
    btn_Zamknij->setObjectName(QStringLiteral("btn_Zamknij"));
    btn_Zamknij->setAutoDefault(true);
    btn_Zamknij->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Czytaj jako:"), cbb_Typ);
    auto* letters = new QHBoxLayout;
    letters->addWidget(lbl_Litery, 1);
    letters->addWidget(btn_Ustaw);
    form->addRow(QStringLiteral("Polskie litery:"), letters);
    auto* shown = new QHBoxLayout;
    shown->addWidget(cbb_Standard);
    shown->addStretch();
    form->addRow(QStringLiteral("Pokaż w standardzie:"), shown);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Zamknij);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Plik);
    layout->addWidget(lbl_Typy);
    layout->addLayout(form);
    layout->addWidget(tbl_Teksty, 1);
    layout->addLayout(buttons);

    // Load sets filling_ while it clears and refills cbb_Typ, since each of those steps changes
    // the current index; without it every step would reread the file. Load shows its own preview
    // at the end instead.
    connect(cbb_Typ, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) {
            ReadAs(TTypDokumentu(cbb_Typ->currentData().toInt()));
        }
    });
    // Only the kept values are decoded again in the new encoding; the file is not read.
    connect(cbb_Standard, &QComboBox::currentIndexChanged, this, [this] { ShowValues(); });
    connect(btn_Ustaw, &QPushButton::clicked, this, [this] {
        // The verdict is put into cbb_Standard first, which decodes the values in it, and only
        // then offered to the main window as its source encoding.
        if (const std::optional<PlCharset> verdict = Verdict()) {
            cbb_Standard->setCurrentText(NameOf(*verdict));
            emit SourceChosen(*verdict);
        }
    });
    connect(btn_Zamknij, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrm_Podglad::Load(const std::filesystem::path& path, Edition edition, PlCharset shownIn) {
    // The file is read before any member changes, so a FileError thrown here leaves path_,
    // edition_ and every control as they were.
    FilePreview preview = PreviewFile(path, edition);
    path_ = path;
    edition_ = edition;

    const QString name = QString::fromStdU16String(path.filename().u16string());
    setWindowTitle(QStringLiteral("Podgląd pliku %1").arg(name));
    QStringList best;
    for (const LayoutFit& fit : preview.ranking) {
        // At most kTypesNamed types, only those with a fit above zero, taken in the order of
        // preview.ranking.
        if (fit.fit > 0 && std::size_t(best.size()) < kTypesNamed) {
            best << QStringLiteral("%1 (%2)").arg(
                QString::fromLatin1(TypeName(fit.type).data(),
                                    qsizetype(TypeName(fit.type).size())),
                Percent(fit.fit));
        }
    }
    lbl_Typy->setText(
        best.isEmpty()
            ? QStringLiteral("Żaden typ rekordów nie pasuje do tego pliku.")
            : QStringLiteral("Najlepiej pasują typy: %1.").arg(best.join(QStringLiteral(", "))));

    filling_ = true;
    cbb_Typ->clear();
    // Every ranked type is offered, even one with no fit, followed by the whole file as text; each
    // entry's data is its type as an int, which the cbb_Typ handler reads back.
    for (const LayoutFit& fit : preview.ranking) {
        const std::string_view type = TypeName(fit.type);
        cbb_Typ->addItem(
            QStringLiteral("%1 (%2)").arg(QString::fromLatin1(type.data(), qsizetype(type.size())),
                                          Percent(fit.fit)),
            int(fit.type));
    }
    cbb_Typ->addItem(QStringLiteral("cały plik jako tekst"), int(tdCalyPlik));
    // findData returns -1 when the analysed type is not among the entries, and the selector is
    // then left with no current entry.
    cbb_Typ->setCurrentIndex(cbb_Typ->findData(int(preview.analysis.type)));
    cbb_Standard->setCurrentText(NameOf(shownIn));
    filling_ = false;
    Show(std::move(preview));
}

// The letters are weighed on the text of the type chosen; the values are that text.
void Tfrm_Podglad::ReadAs(TTypDokumentu type) {
    // The file and edition are the ones Load kept; only the type is forced.
    Show(PreviewFile(path_, edition_, type));
}

void Tfrm_Podglad::Show(FilePreview preview) {
    preview_ = std::move(preview);
    const FileAnalysis& analysis = preview_.analysis;
    const QString name = QString::fromStdU16String(path_.filename().u16string());
    // A file read with no record layout shows only its size; with a layout, say 2048 bytes of 16
    // records, it reads "2048 bajtów, 16 rekordów po 128 bajtów".
    lbl_Plik->setText(analysis.layout == nullptr
                          ? QStringLiteral("%1: %2").arg(name, Bytes(analysis.size))
                          : QStringLiteral("%1: %2, %3 po %4")
                                .arg(name, Bytes(analysis.size),
                                     CountOf(analysis.records, QStringLiteral("rekord"),
                                             QStringLiteral("rekordy"), QStringLiteral("rekordów")),
                                     Bytes(analysis.layout->size)));
    ShowLetters();
    ShowValues();
}

void Tfrm_Podglad::ShowLetters() {
    const LetterStats& letters = preview_.analysis.letters;
    QStringList evidence;
    std::uint64_t any = 0;
    // Sums the letter bytes over every encoding, so `any` stays 0 only when no encoding finds a
    // single Polish letter.
    for (int index = 0; index < int(kCharsetNames.size()); ++index) {
        const PlCharset charset = CharsetOfEntry(index);
        evidence
            << QStringLiteral("%1 %2").arg(NameOf(charset)).arg(letters.Evidence(charset).letters);
        any += letters.Evidence(charset).letters;
    }
    const EncodingVerdict found = preview_.analysis.Encoding();
    const std::optional<PlCharset> verdict = Verdict();
    const QString encoding = QString::fromUtf8(EncodingName(found.encoding));
    QString text;
    // The order matters: control bytes rule out text first, then the absence of letter bytes, and
    // only then is a verdict, an encoding the program cannot convert, or a mix named.
    if (found.encoding == TextEncoding::NotText) {
        text = QStringLiteral("to nie jest tekst: są w nim bajty sterujące.");
    } else if (any == 0) {
        text = QStringLiteral("w tekstach nie ma bajtów polskich liter.");
    } else if (verdict) {
        text = QStringLiteral("zapisane w standardzie %1.").arg(NameOf(*verdict));
    } else if (found.encoding == TextEncoding::Utf8 || found.encoding == TextEncoding::Iso8859_2) {
        text = QStringLiteral("zapisane w %1, którego program nie konwertuje.").arg(encoding);
    } else if (found.encoding == TextEncoding::Mixed) {
        text = QStringLiteral("zapisane w kilku standardach: %1.")
                   .arg(QString::fromStdString(MixedParts(preview_.analysis, found)));
    } else {
        text = QStringLiteral("standardu nie da się rozpoznać.");
    }
    lbl_Litery->setText(QStringLiteral("%1\nBajty, które są polskimi literami: %2.")
                            .arg(text, evidence.join(QStringLiteral(", "))));
    // The button is enabled and carries the encoding's name exactly when Verdict gives one.
    btn_Ustaw->setEnabled(verdict.has_value());
    btn_Ustaw->setText(verdict ? QStringLiteral("Ustaw „ze standardu:” %1").arg(NameOf(*verdict))
                               : QStringLiteral("Ustaw „ze standardu:”"));
}

void Tfrm_Podglad::ShowValues() {
    const PlCharset charset = CharsetOfEntry(cbb_Standard->currentIndex());
    const bool records = preview_.analysis.layout != nullptr;
    // Records get a record number, a field and its text; a plain text file gets a line number and
    // its text.
    tbl_Teksty->setColumnCount(records ? 3 : 2);
    tbl_Teksty->setHorizontalHeaderLabels(
        records
            ? QStringList{QStringLiteral("Rekord"), QStringLiteral("Pole"), QStringLiteral("Tekst")}
            : QStringList{QStringLiteral("Wiersz"), QStringLiteral("Tekst")});
    const std::vector<PreviewValue>& values = preview_.values;
    tbl_Teksty->setRowCount(int(values.size()));
    for (int row = 0; row < int(values.size()); ++row) {
        const PreviewValue& value = values[std::size_t(row)];
        QStringList cells{QString::number(value.where)};
        if (records) {
            // The field's name and its byte offset within the record, such as "Nazwa (bajt 12)".
            cells << QStringLiteral("%1 (bajt %2)").arg(value.field).arg(value.offset);
        }
        // The raw bytes are decoded in the encoding chosen in cbb_Standard, not in the one the
        // verdict names.
        cells << QString::fromStdString(ToUtf8(value.bytes, charset));
        for (int column = 0; column < cells.size(); ++column) {
            // The table takes each new item, replacing the one that stood in that cell.
            tbl_Teksty->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    // The last column already stretches to the table's width, so only the columns before it are
    // fitted to their contents.
    tbl_Teksty->resizeColumnToContents(0);
    if (records) {
        tbl_Teksty->resizeColumnToContents(1);
    }
}
