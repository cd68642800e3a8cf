// Unit_Podglad: the preview of one source file, before it is converted. It shows the file's
// text values decoded in an encoding the user picks, the record types that fit the file best,
// and which encoding its Polish letters are written in, with a button that takes that encoding
// as the source encoding of the main window. It reads the file and changes nothing; what it
// shows comes from the core's preview of the file (PreviewFile) and its code pages.
#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>

#include "charset/PlLetters.h"
#include "convert/FilePreview.h"
#include "records/REKORDY.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class Tfrm_Podglad : public QDialog {
    Q_OBJECT

public:
    explicit Tfrm_Podglad(QWidget* parent = nullptr);

    // Reads the start of the file at `path` and shows it, its text in `shownIn` to begin with.
    // A file that cannot be read raises FileError and the window keeps what it showed.
    void Load(const std::filesystem::path& path, konwpl::Edition edition,
              konwpl::PlCharset shownIn);

    // The encoding the letters' verdict names, if there is one.
    std::optional<konwpl::PlCharset> Verdict() const {
        return preview_.analysis.Encoding().Charset();
    }

    QLabel* lbl_Plik;         // the file's name, size and records
    QLabel* lbl_Typy;         // the types that fit it best
    QComboBox* cbb_Typ;       // the type its text is read as
    QLabel* lbl_Litery;       // the encoding of its Polish letters, with the evidence
    QPushButton* btn_Ustaw;   // takes that encoding as the source encoding
    QComboBox* cbb_Standard;  // the encoding the text is shown in
    QTableWidget* tbl_Teksty;
    QPushButton* btn_Zamknij;

signals:
    // The user takes the letters' encoding as the source encoding of the conversion.
    void SourceChosen(konwpl::PlCharset charset);

private:
    void ReadAs(konwpl::TTypDokumentu type);
    void Show(konwpl::FilePreview preview);
    void ShowLetters();
    void ShowValues();

    std::filesystem::path path_;
    konwpl::Edition edition_ = konwpl::Edition::Standard;
    konwpl::FilePreview preview_;
    bool filling_ = false;
};
