// Unit_Main: the main window, the program's whole working surface. The source list and the
// destination list side by side, the two encoding selectors and one button per kind of KV720
// file. A type button hands the window's state to the batch driver; the window holds no
// conversion logic of its own, it asks the user the driver's questions and converts text with
// the chosen encodings.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QMargins>
#include <QRect>
#include <QWidget>

#include "convert/Batch.h"
#include "convert/JobInterfaces.h"
#include "records/REKORDY.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QScrollArea;
class QTableView;
class Tfrm_Pomoc;
class Tfrm_about;
class Tfrm_Podglad;
class Tfrm_Postep;
class Tfrm_Katalog;
class QAction;

namespace konwpl {
class WindowProgress;
}

class Tfrm_Main : public QWidget, public konwpl::UserDialog, public konwpl::ConvertText {
    Q_OBJECT

public:
    // What a type button calls; konwpl::RunBatch unless a test puts a recorder in its place.
    using BatchRunner =
        std::function<konwpl::BatchReport(const konwpl::BatchRequest&, konwpl::UserDialog&,
                                          konwpl::ConvertText&, konwpl::BatchProgress&)>;

    explicit Tfrm_Main(konwpl::Edition edition, QWidget* parent = nullptr);

    konwpl::Edition edition() const { return edition_; }
    // Gives the window its designed size, or less where the `available` area of a screen (the
    // screen without its taskbar) has no room for it and its `frame`, and centres it there,
    // frame and title bar included. The lists give way first; every other control keeps its
    // size. The window does so on the screen it opens on as it is created.
    void PlaceOnScreen(const QRect& available, const QMargins& frame);
    void SetBatchRunner(BatchRunner runner) { runBatch_ = std::move(runner); }
    // The caption of the button that converts files of `type` in `edition` ("Adresy",
    // "Towar.REK"); empty for a type that has no button.
    static QString TypeCaption(konwpl::Edition edition, konwpl::TTypDokumentu type);

    // The folder each list shows, as its text was last applied: the destination of every
    // conversion is the folder lv_2 shows, never a text typed into edt_2 and not yet applied.
    const QString& SourceFolder() const { return lv_1Folder; }
    const QString& DestinationFolder() const { return lv_2Folder; }
    // The selected rows of lv_1, from the first row shown to the last.
    std::vector<std::filesystem::path> SelectedSources() const;
    // The file a preview shows: the current row of lv_1 when it is selected, else the first
    // selected row; nothing when no row is selected.
    std::optional<std::filesystem::path> FileToPreview() const;
    // Whether a batch is running: its progress calls keep the window alive meanwhile.
    bool BatchRunning() const { return batchRunning_; }

    // konwpl::UserDialog: a modal box over every window of the program.
    konwpl::DialogAnswer Ask(const std::string& text, const std::string& caption,
                             konwpl::DialogIcon icon, konwpl::DialogButtons buttons,
                             konwpl::DialogTopic topic) override;
    // konwpl::ConvertText: from the encoding chosen in cbb_1 to the one in cbb_2, read anew at
    // every text value. The record engine hands over a record's values at once; each is still
    // converted on its own.
    using konwpl::ConvertText::Convert;
    void Convert(std::span<std::uint8_t> text) override;
    konwpl::EncodingPair Chosen() const override;

    // The controls, by the names the program has always given them (as a form's published
    // fields; the tests find them by the same names).
    QFrame* pnl_1;  // fills the window
    QFrame* pnl_7;  // fills pnl_1
    QFrame* pnl_8;  // bottom strip: encodings and buttons
    QSplitter* spl2;
    QFrame* pnl_9;   // source side
    QFrame* pnl_11;  // its header
    QLabel* lbl_1;
    QLineEdit* edt_1;
    QPushButton* btn_SourceChange;
    QLabel* lbl_6;  // the two hints beside btn_SourceChange
    QTableView* lv_1;
    QFrame* pnl_10;  // destination side
    QFrame* Panel2;  // its header
    QLabel* lbl_2;
    QLineEdit* edt_2;
    QPushButton* btn_DestChange;
    QPushButton* btn_1;
    QTableView* lv_2;
    QFrame* pnl_12;  // encoding strip
    QLabel* lbl_3;
    QLabel* lbl_4;
    QComboBox* cbb_1;
    QLabel* lbl_5;
    QComboBox* cbb_2;

    QPushButton* btn_Sprzedaz;
    QPushButton* btn_KorektySp;
    QPushButton* btn_Generator;
    QPushButton* btn_Nota;
    QPushButton* btn_Magazyn;
    QPushButton* btn_Wyroby;
    QPushButton* btn_Zam;
    QPushButton* btn_Reklamacje;
    QPushButton* btn_PZ;
    QPushButton* btn_Zakupy;
    QPushButton* btn_KPKW;
    QPushButton* btn_Banki;
    QPushButton* btn_OperBanki;
    QPushButton* btn_RRK;
    QPushButton* btn_Przekazy;
    QPushButton* btn_Adresy;
    QPushButton* btn_Konfig;
    QPushButton* btn_Remanent;
    QPushButton* btn_KonwBin;
    QPushButton* btn_Copy;
    QPushButton* btn_O;
    QPushButton* btn_Pomoc;
    // "Cały katalog…": the plan of the whole source folder's conversion. In the standard
    // edition it stands in the grid's free cell; the export edition's rows are full, and it
    // stands at the end of the encoding strip.
    QPushButton* btn_Katalog = nullptr;

    // The status line under everything: what the last batch did.
    QScrollArea* scb_Status;
    QLabel* lbl_Status;

    Tfrm_about* frm_about;
    Tfrm_Pomoc* frm_Pomoc;
    Tfrm_Postep* frm_Postep;    // the progress window of a long batch
    Tfrm_Podglad* frm_Podglad;  // the preview of a source file
    Tfrm_Katalog* frm_Katalog;  // the conversion of the whole source folder
    QAction* act_Podglad;       // "Podgląd pliku…": the source list's menu and F3

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPanels();
    void createSides();
    void createEncodingStrip();
    void createButtonGrid();
    void createStatusLine();
    void FitPanels();
    void FormCreate();

    void ArrangeLists();
    void RefreshList(QLineEdit* box, QTableView* list, QString& shownFolder);
    void btn_SourceChangeClick();
    void btn_DestChangeClick();
    void btn_1Click();
    void edt_1AfterDialog(const QString& folder);
    void edt_2AfterDialog(const QString& folder);
    QString ChooseFolder(const QString& start);
    void lv_1ColumnClick(int column);
    void lv_2ColumnClick(int column);
    void TypeButtonClick(konwpl::TTypDokumentu type);
    void ShowReport(const QString& text);
    void btn_OClick();
    void btn_PomocClick();
    void lv_1Preview();
    void btn_KatalogClick();
    // The folders and encodings of the last start, where they are remembered and still there.
    void RestoreSettings();

    konwpl::Edition edition_;
    BatchRunner runBatch_;
    QString lv_1Folder;
    QString lv_2Folder;
    int SortColumn = 0;  // the header last clicked, in either list
    // The entries chosen in cbb_1 and cbb_2, kept as they change: reading a selector through
    // Qt at each of the millions of text values of a large file would cost more than the
    // conversion itself.
    int sourceEntry_ = -1;
    int targetEntry_ = -1;
    bool batchRunning_ = false;
    konwpl::WindowProgress* following_ = nullptr;  // how the batch running is followed
};
