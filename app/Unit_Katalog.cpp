/*
 * A dialog that plans the conversion of every file in a folder, lets the user settle unsure rows
 * and change what happens to each file, carries the plan out, and can undo the last in-place
 * conversion from its copies. Load plans the folder and keeps two copies of the plan: plan_, which
 * the user edits, and planned_, as it was computed. ShowPlan fills the table, and ShowRow redraws
 * one row from plan_ compared with planned_. ShowSummary recounts the plan and enables Convert.
 * RowChosen and ActionChosen edit plan_ and redraw their row. A run sets carriedOut_, which
 * removes every selector until Load plans again. Restoring calls Load itself.
 */
#include "app/Unit_Katalog.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/BatchFollow.h"
#include "app/Fonts.h"
#include "app/MessageBoxes.h"
#include "app/ScreenFit.h"
#include "app/TextFit.h"
#include "app/Unit_Main.h"
#include "app/Unit_Postep.h"
#include "convert/FolderMigration.h"
#include "convert/FolderReport.h"
#include "convert/Questions.h"

using namespace konwpl;
namespace fs = std::filesystem;

namespace {

// The window opens at kDesigned, which OpenFitted may shrink. Buttons are designed at kButtonWidth
// × kButtonHeight and grown to their captions. kSelectorExtra is added to a caption's width for a
// selector's frame and arrow.
const QSize kDesigned(900, 560);
constexpr int kButtonWidth = 90;
constexpr int kSelectorExtra = 40;
constexpr int kButtonHeight = 25;

// The widths the columns start at; the reason (after a run, the result in its place) takes the
// rest.
constexpr int kWidths[Tfrm_Katalog::kColumns] = {130, 125, 80, 100, 130, 200, 200};

// Shown in a cell whose value the plan does not have: no edition, no type, or a file that was not
// read.
const QString kNothing = QStringLiteral("—");

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The path goes through UTF-16, so non-ASCII folder names survive. It is shown with the system's
// separators.
QString FolderText(const fs::path& folder) {
    return QDir::toNativeSeparators(QString::fromStdU16String(folder.u16string()));
}

QString CharsetText(PlCharset charset) {
    const std::string_view name = CharsetName(charset);
    // The size is passed explicitly, since a string_view need not end in a null.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// A type as its button names it; a type without a button by its code's name.
QString TypeText(Edition edition, TTypDokumentu type) {
    const QString caption = Tfrm_Main::TypeCaption(edition, type);
    if (!caption.isEmpty()) {
        return caption;
    }
    const std::string_view name = TypeName(type);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Cells can be selected but not edited. The tooltip repeats the text, so a cut-off value can
    // still be read whole.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

QComboBox* NewSelector(const QString& placeholder) {
    auto* selector = new QComboBox;
    selector->setEditable(false);
    // The placeholder shows while no entry is current (index −1), as in a row the plan could not
    // settle.
    selector->setPlaceholderText(placeholder);
    selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return selector;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Set before FitToText measures the button, since ButtonSizeFor adds the style's auto-default
    // frame.
    button->setAutoDefault(true);
    return button;
}

QLabel* NewLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps a path containing < or & as it is, and the mouse can select it for copying.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The message of the error that `failure` holds, as the general error box shows it.
QString MessageOf(const std::exception_ptr& failure) {
    try {
        // Rethrowing is the only way to reach the error held in an exception_ptr. A non-std
        // exception yields an empty message, which btn_KonwertujClick treats as no failure.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return ErrorMessage(error);
    } catch (...) {
    }
    return {};
}

}  // namespace

Tfrm_Katalog::Tfrm_Katalog(Edition edition, QWidget* parent) : QDialog(parent), edition_(edition) {
    setObjectName(QStringLiteral("frm_Katalog"));
    setWindowTitle(QStringLiteral("Cały katalog"));
    setFont(WindowFont());
    resize(kDesigned);

    lbl_Zrodlo = NewLabel(this, "lbl_Zrodlo");
    lbl_Cel = NewLabel(this, "lbl_Cel");
    lbl_Cel->setWordWrap(true);
    lbl_Kodowanie = NewLabel(this, "lbl_Kodowanie");
    lbl_Podsumowanie = NewLabel(this, "lbl_Podsumowanie");
    lbl_Podsumowanie->setFont(WindowFont(11, true));
    lbl_Podsumowanie->setWordWrap(true);

    // The table has no rows until ShowPlan sizes it to the plan.
    tbl_Plan = new QTableWidget(0, kColumns, this);
    tbl_Plan->setObjectName(QStringLiteral("tbl_Plan"));
    tbl_Plan->setHorizontalHeaderLabels({QStringLiteral("Plik"), QStringLiteral("Typ"),
                                         QStringLiteral("Wersja"), QStringLiteral("Kodowanie"),
                                         QStringLiteral("Działanie"), QStringLiteral("Powód"),
                                         QStringLiteral("Wynik")});
    tbl_Plan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbl_Plan->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbl_Plan->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control instead of moving from cell to cell.
    tbl_Plan->setTabKeyNavigation(false);
    tbl_Plan->setWordWrap(true);
    tbl_Plan->verticalHeader()->hide();
    QHeaderView* header = tbl_Plan->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    for (int column = 0; column < kColumns; ++column) {
        tbl_Plan->setColumnWidth(column, kWidths[column]);
    }
    // The reason (after a run, the result) takes what the other columns leave.
    header->setSectionResizeMode(kPowod, QHeaderView::Stretch);
    header->setSectionResizeMode(kWynik, QHeaderView::Stretch);
    // Reason and result share the stretch, and only one of them is visible at a time: the result
    // stays hidden until a run.
    tbl_Plan->setColumnHidden(kWynik, true);

    lbl_Raport = NewLabel(this, "lbl_Raport");
    mmo_Raport = new QPlainTextEdit(this);
    mmo_Raport->setObjectName(QStringLiteral("mmo_Raport"));
    mmo_Raport->setReadOnly(true);
    mmo_Raport->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmo_Raport->setFont(ConsoleFont(12));
    // The report stays hidden until a run or a restore gives it text through ShowReportText.
    lbl_Raport->hide();
    mmo_Raport->hide();

    btn_Konwertuj = NewButton(this, "btn_Konwertuj", QStringLiteral("Konwertuj"));
    btn_Konwertuj->setFont(WindowFont(11, true));
    btn_Przywroc = NewButton(this, "btn_Przywroc", QStringLiteral("Przywróć z kopii"));
    btn_Raport = NewButton(this, "btn_Raport", QStringLiteral("Otwórz raport"));
    btn_Raport->setEnabled(false);
    btn_Zamknij = NewButton(this, "btn_Zamknij", QStringLiteral("Zamknij"));
    for (QPushButton* button : {btn_Konwertuj, btn_Przywroc, btn_Raport, btn_Zamknij}) {
        // This is measured after the bold 11-point font of Konwertuj is set, so its caption fits
        // in that font.
        FitToText(button, {kButtonWidth, kButtonHeight});
    }
    connect(btn_Konwertuj, &QPushButton::clicked, this, &Tfrm_Katalog::btn_KonwertujClick);
    connect(btn_Przywroc, &QPushButton::clicked, this, &Tfrm_Katalog::btn_PrzywrocClick);
    connect(btn_Raport, &QPushButton::clicked, this, &Tfrm_Katalog::btn_RaportClick);
    connect(btn_Zamknij, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn_Konwertuj);
    buttons->addWidget(btn_Przywroc);
    buttons->addWidget(btn_Raport);
    buttons->addStretch();
    buttons->addWidget(btn_Zamknij);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Zrodlo);
    layout->addWidget(lbl_Cel);
    layout->addWidget(lbl_Kodowanie);
    layout->addWidget(lbl_Podsumowanie);
    // When the report is visible, the table and the report share the height 3 : 2.
    layout->addWidget(tbl_Plan, 3);
    layout->addWidget(lbl_Raport);
    layout->addWidget(mmo_Raport, 2);
    layout->addLayout(buttons);

    // One progress window, shared by planning, converting and restoring.
    frm_Postep = new Tfrm_Postep(this);
}

bool Tfrm_Katalog::Load(const fs::path& folder, const fs::path& destination, PlCharset to) {
    // Kept for btn_PrzywrocClick, which plans the same folder again with it.
    destination_ = destination;
    FolderRequest request{folder, destination, to, edition_};
    FolderPlan plan;
    QString failure;
    bool stopped = false;
    {
        const WaitCursor wait;
        // The window that takes no input meanwhile: this one when it is up (planned again
        // after an undo), else the one it was opened from.
        QWidget* const guarded = isVisible() || parentWidget() == nullptr ? this : parentWidget();
        WindowProgress progress(guarded, frm_Postep);
        try {
            plan = PlanFolder(request, progress);
        } catch (const BatchStopped&) {
            // Stopped by the user: no error box, and the earlier plan stays as it was.
            stopped = true;
        } catch (const std::exception& error) {
            failure = ErrorMessage(error);
        }
    }
    if (!failure.isEmpty()) {
        ShowException(parentWidget() != nullptr ? parentWidget() : this, failure);
    }
    if (stopped || !failure.isEmpty()) {
        return false;
    }
    // Both copies start equal. ShowRow compares them to offer "as planned", and reads from
    // planned_ which rows stay choosable.
    plan_ = std::move(plan);
    planned_ = plan_;
    // A fresh plan can be edited and run again.
    carriedOut_ = false;
    // When visible, this is a reload after a restore: the restore's text stays on show.
    if (!isVisible()) {  // opened anew: nothing of an earlier opening is shown
        reportFile_.clear();
        btn_Raport->setEnabled(false);
        lbl_Raport->hide();
        mmo_Raport->hide();
    }
    ShowPlan();
    if (!isVisible()) {
        // Only a first opening is placed on the screen; a reload keeps the user's size and
        // position.
        OpenFitted(this, kDesigned);
    }
    return true;
}

void Tfrm_Katalog::ShowPlan() {
    lbl_Zrodlo->setText(QStringLiteral("Katalog źródłowy: %1").arg(FolderText(plan_.folder)));
    lbl_Cel->setText(
        plan_.inPlace ? QStringLiteral("Katalog docelowy: ten sam. Oryginał każdego "
                                       "przekonwertowanego pliku zostanie zachowany jako "
                                       "kopia NAZWAtemp08.")
                      : QStringLiteral("Katalog docelowy: %1").arg(FolderText(plan_.destination)));
    // The run's target encoding and edition, taken from the plan rather than from the request.
    lbl_Kodowanie->setText(QStringLiteral("Konwersja do standardu: %1        Wersja KV720: %2")
                               .arg(CharsetText(plan_.to), Text(EditionText(plan_.edition))));

    tbl_Plan->clearContents();
    tbl_Plan->setRowCount(int(plan_.entries.size()));
    // A run hid the reason and showed the result; a new plan swaps them back.
    tbl_Plan->setColumnHidden(kPowod, false);
    tbl_Plan->setColumnHidden(kWynik, true);
    for (int row = 0; row < tbl_Plan->rowCount(); ++row) {
        ShowRow(row);
    }
    // The type selectors show the longest caption whole.
    int typeWidth = kWidths[kTyp];
    for (int row = 0; row < tbl_Plan->rowCount(); ++row) {
        if (const QComboBox* type = TypeSelector(row)) {
            // The caption, the selector's frame and its arrow.
            for (int entry = 0; entry < type->count(); ++entry) {
                typeWidth = std::max(
                    typeWidth,
                    type->fontMetrics().horizontalAdvance(type->itemText(entry)) + kSelectorExtra);
            }
            break;
        }
    }
    tbl_Plan->setColumnWidth(kTyp, typeWidth);
    // Reasons wrap, so rows take the height their text needs.
    tbl_Plan->resizeRowsToContents();
    ShowSummary();
    // Restoring is offered only when FolderReports finds a report of an earlier conversion of this
    // folder.
    btn_Przywroc->setEnabled(!FolderReports(plan_.folder).empty());
}

QComboBox* Tfrm_Katalog::TypeSelector(int row) const {
    // Null when the cell holds no selector, as in a settled row or after a run.
    return qobject_cast<QComboBox*>(tbl_Plan->cellWidget(row, kTyp));
}

QComboBox* Tfrm_Katalog::EncodingSelector(int row) const {
    return qobject_cast<QComboBox*>(tbl_Plan->cellWidget(row, kKodowanie));
}

QComboBox* Tfrm_Katalog::ActionSelector(int row) const {
    return qobject_cast<QComboBox*>(tbl_Plan->cellWidget(row, kDzialanie));
}

// A row as the plan now has it. A row the plan was unsure of offers its type and encoding to
// choose; a row that does something offers to leave the file alone, and an unsure row what the
// plan proposes for it; a row changed by the user offers to go back to the plan.
void Tfrm_Katalog::ShowRow(int row) {
    const FolderEntry& entry = plan_.entries[std::size_t(row)];
    const FolderEntry& planned = planned_.entries[std::size_t(row)];
    // Decided by planned_, not by plan_: an unsure row keeps its selectors after the user's
    // choice, so the choice can be changed until the run.
    const bool choosable = planned.action == FolderAction::Ask && !carriedOut_;

    tbl_Plan->setItem(row, kPlik, Cell(QString::fromStdU16String(entry.name.u16string())));
    tbl_Plan->setItem(row, kWersja,
                      Cell(entry.edition ? Text(EditionText(*entry.edition)) : kNothing));
    tbl_Plan->setItem(row, kPowod, Cell(Text(entry.reason)));
    const QString letters = entry.read ? Text(LettersText(entry)) : kNothing;

    if (choosable) {
        QComboBox* type = TypeSelector(row);
        QComboBox* from = EncodingSelector(row);
        // Selectors are made once per row and reused on later redraws, so each is connected only
        // once.
        if (type == nullptr) {
            type = NewSelector(QStringLiteral("wybierz typ…"));
            // Only types that have a button caption are offered, in code order.
            for (int code = tdNone; code <= tdCalyPlik; ++code) {
                const auto candidate = static_cast<TTypDokumentu>(code);
                if (!Tfrm_Main::TypeCaption(edition_, candidate).isEmpty()) {
                    type->addItem(TypeText(edition_, candidate), code);
                }
            }
            from = NewSelector(QStringLiteral("wybierz…"));
            for (const PlCharset charset :
                 {PlCharset::CP852, PlCharset::Mazovia, PlCharset::Win1250}) {
                from->addItem(CharsetText(charset), int(charset));
            }
            // Picking the entry shown counts too: a row may show what the plan reads without
            // taking it as settled.
            connect(type, &QComboBox::activated, this, [this, row] { RowChosen(row); });
            connect(from, &QComboBox::activated, this, [this, row] { RowChosen(row); });
            tbl_Plan->setCellWidget(row, kTyp, type);
            tbl_Plan->setCellWidget(row, kKodowanie, from);
        }
        // The selectors are set from the plan with their signals blocked.
        const QSignalBlocker typeQuiet(type);
        const QSignalBlocker fromQuiet(from);
        // The index is −1 when the plan has no type, or no entry matches it, and the placeholder
        // then shows.
        type->setCurrentIndex(entry.type ? type->findData(int(*entry.type)) : -1);
        from->setCurrentIndex(entry.from ? from->findData(int(*entry.from)) : -1);
        from->setToolTip(QStringLiteral("Litery w pliku: %1").arg(letters));
        // Empty items under the selectors replace any text an earlier redraw put in these cells.
        tbl_Plan->setItem(row, kTyp, Cell(QString()));
        tbl_Plan->setItem(row, kKodowanie, Cell(QString()));
    } else {
        tbl_Plan->removeCellWidget(row, kTyp);
        tbl_Plan->removeCellWidget(row, kKodowanie);
        tbl_Plan->setItem(row, kTyp, Cell(entry.type ? TypeText(edition_, *entry.type) : kNothing));
        tbl_Plan->setItem(row, kKodowanie, Cell(letters));
    }

    // The first choice always repeats the current action, and picking it does nothing. For
    // example, an unsure row that can accept, unchanged, offers its current action, the proposal,
    // and "pozostaw bez zmian". Once it is changed, "jak w planie: …" follows.
    std::vector<std::pair<QString, Choice>> choices{
        {Text(ActionText(entry.action)), Choice::AsNow}};
    if (entry.action == FolderAction::Ask && entry.CanAccept()) {
        choices.emplace_back(Text(ActionText(entry.proposal)), Choice::Accept);
    }
    if (entry.action != FolderAction::Skip) {
        choices.emplace_back(QStringLiteral("pozostaw bez zmian"), Choice::Leave);
    }
    const bool changed =
        entry.action != planned.action || entry.type != planned.type || entry.from != planned.from;
    if (changed) {
        choices.emplace_back(QStringLiteral("jak w planie: ") + Text(ActionText(planned.action)),
                             Choice::AsPlanned);
    }
    // The cell's own text shows the current action; it is what remains once the selector is
    // removed.
    tbl_Plan->setItem(row, kDzialanie, Cell(choices.front().first));
    // With nothing else to pick, or once run, the row shows text only.
    if (choices.size() == 1 || carriedOut_) {
        tbl_Plan->removeCellWidget(row, kDzialanie);
        return;
    }
    QComboBox* action = ActionSelector(row);
    if (action == nullptr) {
        action = NewSelector(QString());
        connect(action, &QComboBox::activated, this, [this, row, action](int index) {
            // The choice is read from the entry's data, not from its index, because the list of
            // choices is rebuilt on each redraw.
            ActionChosen(row, static_cast<Choice>(action->itemData(index).toInt()));
        });
        tbl_Plan->setCellWidget(row, kDzialanie, action);
    }
    const QSignalBlocker quiet(action);
    // The entries are rebuilt on each redraw to match the row's current choices. Index 0 keeps the
    // current action shown.
    action->clear();
    for (const auto& [caption, choice] : choices) {
        action->addItem(caption, int(choice));
    }
    action->setCurrentIndex(0);
}

void Tfrm_Katalog::ShowSummary() {
    const auto count = [this](FolderAction action) { return plan_.Count(action); };
    QString text = QStringLiteral(
                       "Plików w katalogu: %1. Konwersja: %2, kopia bez zmian: %3, "
                       "pominięcie: %4, do decyzji: %5.")
                       .arg(plan_.entries.size())
                       .arg(count(FolderAction::Convert))
                       .arg(count(FolderAction::Copy))
                       .arg(count(FolderAction::Skip))
                       .arg(count(FolderAction::Ask));
    // The note about undecided files is useful only before a run.
    if (count(FolderAction::Ask) > 0 && !carriedOut_) {
        text += QStringLiteral(
            " Pliki do decyzji pozostaną, jak są, dopóki nie wybierzesz dla "
            "nich działania.");
    }
    lbl_Podsumowanie->setText(text);
    // Rows still to decide do not count. After a run, Convert stays off until Load plans again.
    btn_Konwertuj->setEnabled(!carriedOut_ &&
                              count(FolderAction::Convert) + count(FolderAction::Copy) > 0);
}

// The type and the encoding chosen in an unsure row: once both are known (a copy without
// conversion needs no encoding), the row is planned again for them.
void Tfrm_Katalog::RowChosen(int row) {
    const FolderEntry& entry = plan_.entries[std::size_t(row)];
    const QVariant typeData = TypeSelector(row)->currentData();
    const QVariant fromData = EncodingSelector(row)->currentData();
    // A selector with nothing current gives invalid data, and the plan's value is used instead.
    const std::optional<TTypDokumentu> type =
        typeData.isValid() ? std::optional(static_cast<TTypDokumentu>(typeData.toInt()))
                           : entry.type;
    const std::optional<PlCharset> from =
        fromData.isValid() ? std::optional(static_cast<PlCharset>(fromData.toInt())) : entry.from;
    // For example, if the type is picked first while the plan has no encoding, nothing happens.
    // The pick stays in its selector and is read again when the encoding is picked.
    if (!type || (!from && *type != tdNone)) {
        return;  // the other half of the choice is still to come
    }
    // The edition falls back to the plan's. The encoding falls back to the target only when it is
    // missing, which here can only happen with tdNone.
    ChooseForEntry(plan_, std::size_t(row), *type, entry.edition.value_or(plan_.edition),
                   from.value_or(plan_.to));
    ShowRow(row);
    tbl_Plan->resizeRowToContents(row);
    ShowSummary();
}

void Tfrm_Katalog::ActionChosen(int row, Choice choice) {
    const auto index = std::size_t(row);
    switch (choice) {
        case Choice::AsNow:
            return;
        case Choice::Leave:
            LeaveEntry(plan_, index);
            break;
        case Choice::Accept:
            AcceptEntry(plan_, index);
            break;
        case Choice::AsPlanned:
            // Going back to the plan copies the whole computed entry over the user's edits.
            plan_.entries[index] = planned_.entries[index];
            break;
    }
    ShowRow(row);
    tbl_Plan->resizeRowToContents(row);
    ShowSummary();
}

// The plan as shown, carried out; the table then says what became of each file, and the report
// written into the destination folder is shown under it.
void Tfrm_Katalog::btn_KonwertujClick() {
    MigrationReport report;
    QString failure;
    {
        const WaitCursor wait;
        WindowProgress progress(this, frm_Postep);
        try {
            report = MigrateFolder(plan_, progress);
        } catch (const std::exception& error) {
            failure = ErrorMessage(error);
        }
    }
    // A thrown error takes precedence over a failure recorded in the report.
    if (failure.isEmpty() && report.failure) {
        failure = MessageOf(report.failure);
    }
    // The flag is set even after a failure, so the same plan cannot be run twice.
    carriedOut_ = true;
    // Results are shown only when the report has one row for each entry. Otherwise the table keeps
    // the plan.
    if (report.rows.size() == plan_.entries.size()) {
        // What became of each file in place of why it was planned so: the report keeps both.
        tbl_Plan->setColumnHidden(kPowod, true);
        tbl_Plan->setColumnHidden(kWynik, false);
        for (int row = 0; row < tbl_Plan->rowCount(); ++row) {
            // ShowRow comes first: with carriedOut_ set, it removes the row's selectors before the
            // result is written.
            ShowRow(row);
            tbl_Plan->setItem(row, kWynik,
                              Cell(Text(ResultText(plan_.entries[std::size_t(row)],
                                                   report.rows[std::size_t(row)]))));
        }
        tbl_Plan->resizeRowsToContents();
    }
    ShowSummary();
    if (!report.reportFile.empty()) {
        reportFile_ = report.reportFile;
        QFile file(QString::fromStdU16String(reportFile_.u16string()));
        const QString text =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        ShowReportText(QStringLiteral("Raport: %1").arg(FolderText(reportFile_)), text);
        btn_Raport->setEnabled(true);
    }
    // The run may have written a report that makes restoring possible.
    btn_Przywroc->setEnabled(!FolderReports(plan_.folder).empty());
    if (!failure.isEmpty()) {
        // The error box comes last, over a table that already shows what was done.
        ShowException(this, failure);
    }
}

// The last conversion in place of the source folder undone, after the user's Yes; then the
// folder is planned again as it now is.
void Tfrm_Katalog::btn_PrzywrocClick() {
    const DialogForm& form = FormOf(DialogTopic::Restore);
    const QString question =
        QStringLiteral(
            "Przywrócić oryginały plików przekonwertowanych przy ostatniej konwersji "
            "katalogu\n%1\nz ich kopii NAZWAtemp08?\n\nPlik, który zmienił się od tamtej "
            "pory (np. zapisał go KV720), zostanie zachowany razem ze swoją kopią.")
            .arg(FolderText(plan_.folder));
    if (ShowModalBox(this, Text(std::string(form.caption)), question, QMessageBox::Question,
                     form.buttons, form.byDefault) != QMessageBox::Yes) {
        return;
    }
    RestoreReport restored;
    QString failure;
    {
        const WaitCursor wait;
        WindowProgress progress(this, frm_Postep);
        try {
            restored = RestoreFolder(plan_.folder, progress);
        } catch (const std::exception& error) {
            failure = ErrorMessage(error);
        }
    }
    // A thrown error leaves `restored` as constructed, so the text shows only what it holds.
    QStringList lines;
    if (!restored.message.empty()) {
        lines << Text(restored.message);
    }
    for (const RestoredFile& file : restored.files) {
        lines << Text(file.message);
    }
    if (restored.stopped) {
        lines << QStringLiteral("Przywracanie przerwane: pozostałe pliki są takie, jak były.");
    }
    ShowReportText(QStringLiteral("Przywracanie z kopii: %1").arg(FolderText(plan_.folder)),
                   lines.join(QLatin1Char('\n')));
    if (!failure.isEmpty()) {
        ShowException(this, failure);
    }
    // The folder is planned again even after a failure, so the table shows the files as they now
    // are. Because the dialog is visible, Load keeps the restore's text and the window's place.
    // Load's result is not checked.
    Load(plan_.folder, destination_, plan_.to);
}

void Tfrm_Katalog::btn_RaportClick() {
    // Opens the report with the system's handler for the file. The button is enabled only after a
    // run that wrote a report.
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdU16String(reportFile_.u16string())));
}

void Tfrm_Katalog::ShowReportText(const QString& heading, const QString& text) {
    // Replaces the heading and the text, and shows the report widgets if they are still hidden.
    lbl_Raport->setText(heading);
    mmo_Raport->setPlainText(text);
    lbl_Raport->show();
    mmo_Raport->show();
}
