#include "app/Unit_Podglad.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/BatchReportText.h"
#include "app/Fonts.h"
#include "charset/CodePages.h"
#include "convert/files/InputFile.h"

using namespace konwpl;

namespace {

// What is read of a file for showing, and the most values shown.
constexpr std::size_t kShownBytes = std::size_t{1} << 20;
constexpr int kShownValues = 2000;
// The types named above the list, and the fit from which the best is read as its records.
constexpr std::size_t kTypesNamed = 3;
constexpr double kReadAsBestFit = 0.5;

QString Percent(double share) {
    return QStringLiteral("%1%").arg(qRound(share * 100));
}

PlCharset CharsetOfEntry(int index) {
    return CharsetForSelector(index, PlCharset::Mazovia);
}

// The name of the encoding as the selectors list it.
QString NameOf(PlCharset charset) {
    const std::string_view name = konwpl::CharsetName(charset);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QString Bytes(std::uint64_t count) {
    return CountOf(count, QStringLiteral("bajt"), QStringLiteral("bajty"),
                   QStringLiteral("bajtów"));
}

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
    for (const std::string_view name : kCharsetNames) {
        cbb_Standard->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));
    }
    tbl_Teksty = new QTableWidget(0, 3, this);
    tbl_Teksty->setObjectName(QStringLiteral("tbl_Teksty"));
    tbl_Teksty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbl_Teksty->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbl_Teksty->setTabKeyNavigation(false);
    tbl_Teksty->setWordWrap(false);
    tbl_Teksty->verticalHeader()->hide();
    tbl_Teksty->horizontalHeader()->setStretchLastSection(true);
    tbl_Teksty->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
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

    connect(cbb_Typ, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) {
            ReadAs(TTypDokumentu(cbb_Typ->currentData().toInt()));
        }
    });
    connect(cbb_Standard, &QComboBox::currentIndexChanged, this, [this] { ShowValues(); });
    connect(btn_Ustaw, &QPushButton::clicked, this, [this] {
        if (const std::optional<PlCharset> verdict = Verdict()) {
            cbb_Standard->setCurrentText(NameOf(*verdict));
            emit SourceChosen(*verdict);
        }
    });
    connect(btn_Zamknij, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrm_Podglad::Load(const std::filesystem::path& path, Edition edition, PlCharset shownIn) {
    std::vector<std::uint8_t> start;
    {
        InputFile file(path);
        start.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), kShownBytes)));
        start.resize(file.Read(start));
    }
    // The ranking does not depend on the type the text is read as.
    FileAnalysis whole = AnalyseFile(path, tdCalyPlik, edition);
    path_ = path;
    edition_ = edition;
    start_ = std::move(start);
    ranking_ = whole.ranking;

    const QString name = QString::fromStdU16String(path.filename().u16string());
    setWindowTitle(QStringLiteral("Podgląd pliku %1").arg(name));
    QStringList best;
    for (const LayoutFit& fit : ranking_) {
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
    for (const LayoutFit& fit : ranking_) {
        const std::string_view type = TypeName(fit.type);
        cbb_Typ->addItem(
            QStringLiteral("%1 (%2)").arg(QString::fromLatin1(type.data(), qsizetype(type.size())),
                                          Percent(fit.fit)),
            int(fit.type));
    }
    cbb_Typ->addItem(QStringLiteral("cały plik jako tekst"), int(tdCalyPlik));
    const bool records = !ranking_.empty() && ranking_.front().fit >= kReadAsBestFit;
    cbb_Typ->setCurrentIndex(records ? 0 : cbb_Typ->count() - 1);
    cbb_Standard->setCurrentText(NameOf(shownIn));
    filling_ = false;
    ReadAs(TTypDokumentu(cbb_Typ->currentData().toInt()));
}

// The letters are weighed on the text of the type chosen; the values are that text.
void Tfrm_Podglad::ReadAs(TTypDokumentu type) {
    analysis_ = AnalyseFile(path_, type, edition_);
    const QString name = QString::fromStdU16String(path_.filename().u16string());
    lbl_Plik->setText(analysis_.type == tdCalyPlik
                          ? QStringLiteral("%1: %2").arg(name, Bytes(analysis_.size))
                          : QStringLiteral("%1: %2, %3 po %4")
                                .arg(name, Bytes(analysis_.size),
                                     CountOf(analysis_.records, QStringLiteral("rekord"),
                                             QStringLiteral("rekordy"), QStringLiteral("rekordów")),
                                     Bytes(LayoutFor(analysis_.type, edition_)->size)));

    values_.clear();
    if (const RecordLayout* layout = LayoutFor(analysis_.type, edition_)) {
        const std::size_t size = layout->size;
        for (std::size_t at = 0, record = 1;
             at + size <= start_.size() && int(values_.size()) < kShownValues;
             at += size, ++record) {
            const std::span<const std::uint8_t> bytes = std::span(start_).subspan(at, size);
            int field = 0;
            ForEachTextField(*layout, [&](std::size_t offset, std::uint8_t capacity) {
                ++field;
                // As the engine reads it: a length above the capacity stands for the capacity.
                const std::size_t length = std::min(bytes[offset], capacity);
                if (length > 0 && int(values_.size()) < kShownValues) {
                    values_.push_back({QString::number(record),
                                       QStringLiteral("%1 (bajt %2)").arg(field).arg(offset),
                                       std::string(bytes.begin() + std::ptrdiff_t(offset) + 1,
                                                   bytes.begin() + std::ptrdiff_t(offset) + 1 +
                                                       std::ptrdiff_t(length))});
                }
            });
        }
    } else {
        const auto lineBreak = [](std::uint8_t b) { return b == '\r' || b == '\n'; };
        auto line = start_.begin();
        for (int number = 1; line != start_.end() && int(values_.size()) < kShownValues; ++number) {
            const auto stop = std::find_if(line, start_.end(), lineBreak);
            if (stop != line) {
                values_.push_back({QString::number(number), QString(), std::string(line, stop)});
            }
            line = stop;
            // A line ends in CR LF, CR or LF.
            if (line != start_.end() && *line == '\r') {
                ++line;
            }
            if (line != start_.end() && *line == '\n') {
                ++line;
            }
        }
    }
    ShowLetters();
    ShowValues();
}

void Tfrm_Podglad::ShowLetters() {
    const LetterStats& letters = analysis_.letters;
    QStringList evidence;
    std::uint64_t any = 0;
    for (int index = 0; index < int(kCharsetNames.size()); ++index) {
        const PlCharset charset = CharsetOfEntry(index);
        evidence
            << QStringLiteral("%1 %2").arg(NameOf(charset)).arg(letters.Evidence(charset).letters);
        any += letters.Evidence(charset).letters;
    }
    const std::optional<PlCharset> verdict = letters.Verdict();
    QString text;
    if (any == 0) {
        text = QStringLiteral("w tekstach nie ma bajtów polskich liter.");
    } else if (verdict) {
        text = QStringLiteral("zapisane w standardzie %1.").arg(NameOf(*verdict));
    } else {
        text = QStringLiteral("standardu nie da się rozpoznać.");
    }
    lbl_Litery->setText(QStringLiteral("%1\nBajty, które są polskimi literami: %2.")
                            .arg(text, evidence.join(QStringLiteral(", "))));
    btn_Ustaw->setEnabled(verdict.has_value());
    btn_Ustaw->setText(verdict ? QStringLiteral("Ustaw „ze standardu:” %1").arg(NameOf(*verdict))
                               : QStringLiteral("Ustaw „ze standardu:”"));
}

void Tfrm_Podglad::ShowValues() {
    const PlCharset charset = CharsetOfEntry(cbb_Standard->currentIndex());
    const bool records = analysis_.type != tdCalyPlik;
    tbl_Teksty->setColumnCount(records ? 3 : 2);
    tbl_Teksty->setHorizontalHeaderLabels(
        records
            ? QStringList{QStringLiteral("Rekord"), QStringLiteral("Pole"), QStringLiteral("Tekst")}
            : QStringList{QStringLiteral("Wiersz"), QStringLiteral("Tekst")});
    tbl_Teksty->setRowCount(int(values_.size()));
    for (int row = 0; row < int(values_.size()); ++row) {
        const Value& value = values_[std::size_t(row)];
        QStringList cells{value.where};
        if (records) {
            cells << value.field;
        }
        cells << QString::fromStdString(ToUtf8(value.bytes, charset));
        for (int column = 0; column < cells.size(); ++column) {
            tbl_Teksty->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    tbl_Teksty->resizeColumnToContents(0);
    if (records) {
        tbl_Teksty->resizeColumnToContents(1);
    }
}
