// Unit_Katalog: the conversion of a whole KV720 folder in one step. The window shows the
// folder's plan, as the core makes it: every file with its type, edition, letters, what will be
// done to it and why. In a row the plan is unsure of, the user chooses the type and the encoding
// its letters are converted from, or accepts what the plan proposes; any file can be left as it
// is. "Konwertuj" carries out exactly the plan shown, with the progress window, and shows the
// report kept beside the data; "Przywróć z kopii" puts back the originals of the last conversion
// in place. Every decision about a file is the core's; the window only shows and passes on the
// user's choices.
#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>

#include "charset/PlLetters.h"
#include "convert/FolderPlan.h"
#include "records/REKORDY.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class Tfrm_Postep;

class Tfrm_Katalog : public QDialog {
    Q_OBJECT

public:
    // The table's columns.
    enum Column { kPlik, kTyp, kWersja, kKodowanie, kDzialanie, kPowod, kWynik, kColumns };
    // What the action selector of a row offers.
    enum class Choice { AsNow, Leave, Accept, AsPlanned };

    Tfrm_Katalog(konwpl::Edition edition, QWidget* parent = nullptr);

    // Plans the conversion of `folder` into `destination` (the same folder: in place) to `to`
    // and shows the plan. A folder that cannot be read is said in the general error box; then,
    // or when the user stopped the planning, false.
    bool Load(const std::filesystem::path& folder, const std::filesystem::path& destination,
              konwpl::PlCharset to);

    const konwpl::FolderPlan& Plan() const { return plan_; }
    // The report of the last conversion made here, once one is written.
    const std::filesystem::path& ReportFile() const { return reportFile_; }

    // The selectors of a row (nullptr where the row offers none): the type and the encoding in a
    // row the plan was unsure of, the action in every row that does something.
    QComboBox* TypeSelector(int row) const;
    QComboBox* EncodingSelector(int row) const;
    QComboBox* ActionSelector(int row) const;

    QLabel* lbl_Zrodlo;  // the source folder
    QLabel* lbl_Cel;     // the destination folder, or in place
    QLabel* lbl_Kodowanie;
    QLabel* lbl_Podsumowanie;  // how many files each action has
    QTableWidget* tbl_Plan;
    QLabel* lbl_Raport;  // the report's file
    QPlainTextEdit* mmo_Raport;
    QPushButton* btn_Konwertuj;
    QPushButton* btn_Przywroc;
    QPushButton* btn_Raport;
    QPushButton* btn_Zamknij;
    Tfrm_Postep* frm_Postep;

private:
    void ShowPlan();
    void ShowRow(int row);
    void ShowSummary();
    void RowChosen(int row);
    void ActionChosen(int row, Choice choice);
    void btn_KonwertujClick();
    void btn_PrzywrocClick();
    void btn_RaportClick();
    void ShowReportText(const QString& heading, const QString& text);

    konwpl::Edition edition_;
    konwpl::FolderPlan plan_;
    konwpl::FolderPlan planned_;  // as the core made it, for "as planned"
    std::filesystem::path destination_;
    std::filesystem::path reportFile_;
    bool carriedOut_ = false;  // the plan shown has been carried out
};
