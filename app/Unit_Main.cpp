#include "app/Unit_Main.h"

#include <algorithm>
#include <exception>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "app/BatchFollow.h"
#include "app/BatchReportText.h"
#include "app/FileList.h"
#include "app/Fonts.h"
#include "app/MessageBoxes.h"
#include "app/ScreenFit.h"
#include "app/Settings.h"
#include "app/TextFit.h"
#include "app/Unit_Katalog.h"
#include "app/Unit_Podglad.h"
#include "app/Unit_Postep.h"
#include "app/about/Unit_about.h"
#include "app/help/Unit_Help.h"
#include "charset/PlLetters.h"
#include "convert/Questions.h"

using namespace konwpl;

namespace {

const QString kCaption = QStringLiteral("Konwersja polskich znaków KV720");
const QString kExportSuffix = QStringLiteral(" WERSJA EKSPORT+UE");
const QColor kMaroon(0x80, 0x00, 0x00);

QSize DesignedSize(Edition edition) {
    return edition == Edition::Export ? QSize(845, 673) : QSize(824, 627);
}

constexpr int kNameWidth = 130;
constexpr int kSizeWidth = 70;

// The folder both lists start in, and how its box spells it: the root of the system drive,
// "c:\" in the box and "C:\" in the list on Windows, "/" elsewhere.
struct StartFolder {
    QString boxText;
    QString listFolder;
};

StartFolder SystemDriveRoot() {
    const QString root = QDir::toNativeSeparators(QDir::rootPath());
    return {root.toLower(), root.toUpper()};
}

// A folder box's text as the folder of a list: on Windows a bare drive ("D:") means its root.
QString FolderOfText(const QString& text) {
#ifdef Q_OS_WIN
    if (text.endsWith(QLatin1Char(':'))) {
        return text + QLatin1Char('\\');
    }
#endif
    return text;
}

std::filesystem::path PathOf(const QString& text) {
    return std::filesystem::path(QDir::toNativeSeparators(text).toStdU16String());
}

// The list is read again only for another folder. A text that differs from the shown folder
// only in the case of the letters A to Z keeps the list where both name one folder (always so
// on Windows); where letter case tells folders apart, /data/kv and /data/KV are two folders,
// and keeping the list would leave the user converting into the one not asked for.
bool SameFolderText(const QString& a, const QString& b) {
    if (a == b) {
        return true;
    }
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; };
        if (upper(x) != upper(y)) {
            return false;
        }
    }
    std::error_code error;
    return std::filesystem::equivalent(PathOf(a), PathOf(b), error) && !error;
}

void Colour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QFrame* NewPanel(QWidget* parent, const char* name, int shadow = QFrame::Sunken) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | shadow);
    return panel;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Enter presses the button that has the focus, as Space does.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(true);
    return button;
}

// A folder box with its browse button inside, as the folder edit boxes of the Windows programs
// have it.
QLineEdit* NewFolderBox(QWidget* parent, const char* name, int width, const QString& text) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setMaximumWidth(width);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* browse = new QAction(box->style()->standardIcon(QStyle::SP_DirOpenIcon), QString(), box);
    browse->setObjectName(QLatin1String(name) + QLatin1String("Browse"));
    box->addAction(browse, QLineEdit::TrailingPosition);
    return box;
}

QAction* BrowseAction(const QLineEdit* box) {
    return box->findChild<QAction*>(box->objectName() + QLatin1String("Browse"));
}

// The buttons under the encoding strip. Each edition has its own table, in the order of the
// rows from top to bottom and, within a row, from left to right; one loop builds either.
enum class Press { Batch, About, Help, Folder };

struct Action {
    constexpr Action(TTypDokumentu code) : press(Press::Batch), type(code) {}
    constexpr Action(Press shows) : press(shows), type(tdNone) {}
    Press press;
    TTypDokumentu type;  // what a Batch button hands to RunBatch
};

struct GridButton {
    int row;
    QPushButton* Tfrm_Main::*control;
    const char* name;
    const char* caption;  // UTF-8
    Action action;
    int width;
};

using M = Tfrm_Main;
constexpr int kUsual = 104;
constexpr int kNarrow = 77;
constexpr int kWide = 219;
constexpr int kButtonHeight = 24;

// clang-format off
constexpr GridButton kStandardButtons[] = {
    {1, &M::btn_Sprzedaz,   "btn_Sprzedaz",   "Sprzedaż",            tdSprzedaz,   kUsual},
    {1, &M::btn_Nota,       "btn_Nota",       "Noty korygujące",     tdNota,       kUsual},
    {1, &M::btn_Wyroby,     "btn_Wyroby",     "Wyroby",              tdWyroby,     kUsual},
    {1, &M::btn_Zakupy,     "btn_Zakupy",     "Zakupy",              tdZakup,      kNarrow},
    {1, &M::btn_OperBanki,  "btn_OperBanki",  "Operacje bankowe",    tdOperBanki,  kUsual},
    {1, &M::btn_Adresy,     "btn_Adresy",     "Adresy",              tdAdresy,     kUsual},
    {1, &M::btn_KonwBin,    "btn_KonwBin",    "Konwersja binarna",   tdCalyPlik,   kUsual},
    {1, &M::btn_Copy,       "btn_Copy",       "BEZ KONWERSJI",       tdNone,       kUsual},
    {2, &M::btn_KorektySp,  "btn_KorektySp",  "Korekty sprzedaży",   tdSpKorekta,  kUsual},
    {2, &M::btn_Magazyn,    "btn_Magazyn",    "Magazyn",             tdMagazyn,    kUsual},
    {2, &M::btn_Reklamacje, "btn_Reklamacje", "Reklamacje",          tdReklam,     kUsual},
    {2, &M::btn_KPKW,       "btn_KPKW",       "KP, KW",              tdKpKw,       kNarrow},
    {2, &M::btn_RRK,        "btn_RRK",        "Rej. Rap. Kasowego",  tdRRK,        kUsual},
    {2, &M::btn_Konfig,     "btn_Konfig",     "Konfiguracja",        tdKonfig,     kUsual},
    {2, &M::btn_O,          "btn_O",          "O programie ...",     Press::About, kUsual},
    {2, &M::btn_Katalog,    "btn_Katalog",    "Cały katalog…",       Press::Folder, kNarrow},
    {3, &M::btn_Generator,  "btn_Generator",  "Generator faktur",    tdGenerator,  kUsual},
    {3, &M::btn_Zam,        "btn_Zam",        "Zamówienia",          tdZam,        kUsual},
    {3, &M::btn_PZ,         "btn_PZ",         "PZ,WZ,MM,PW",         tdRuch,       kUsual},
    {3, &M::btn_Banki,      "btn_Banki",      "Banki",               tdBanki,      kNarrow},
    {3, &M::btn_Przekazy,   "btn_Przekazy",   "Przekazy pieniężne",  tdPrzekazy,   kUsual},
    {3, &M::btn_Remanent,   "btn_Remanent",   "Remanent",            tdRemanent,   kUsual},
    {3, &M::btn_Pomoc,      "btn_Pomoc",      "POMOC",               Press::Help,  kUsual},
};

// The export edition names several buttons after the file they take.
constexpr GridButton kExportButtons[] = {
    {1, &M::btn_Sprzedaz,   "btn_Sprzedaz",   "Sprzedaż",            tdSprzedaz,   kUsual},
    {1, &M::btn_Nota,       "btn_Nota",       "Noty korygujące",     tdNota,       kUsual},
    {1, &M::btn_Wyroby,     "btn_Wyroby",     "Wyroby.REK",          tdWyroby,     kUsual},
    {1, &M::btn_Zakupy,     "btn_Zakupy",     "Zakupy",              tdZakup,      kNarrow},
    {1, &M::btn_Przekazy,   "btn_Przekazy",   "Przekazy pieniężne (np.pbank.rek)",
                                                                     tdPrzekazy,   kWide},
    {1, &M::btn_Adresy,     "btn_Adresy",     "Adresy",              tdAdresy,     kUsual},
    {1, &M::btn_Copy,       "btn_Copy",       "BEZ KONWERSJI",       tdNone,       kUsual},
    {2, &M::btn_KorektySp,  "btn_KorektySp",  "Korekty sprzedaży",   tdSpKorekta,  kUsual},
    {2, &M::btn_Magazyn,    "btn_Magazyn",    "Towar.REK",           tdMagazyn,    kUsual},
    {2, &M::btn_Reklamacje, "btn_Reklamacje", "Reklamacje",          tdReklam,     kUsual},
    {2, &M::btn_KPKW,       "btn_KPKW",       "KP, KW",              tdKpKw,       kNarrow},
    {2, &M::btn_RRK,        "btn_RRK",        "Kasa.REK",            tdRRK,        kUsual},
    {2, &M::btn_Konfig,     "btn_Konfig",     "KV720.CNF",           tdKonfig,     kUsual},
    {2, &M::btn_KonwBin,    "btn_KonwBin",    "Konwersja binarna",   tdCalyPlik,   kUsual},
    {2, &M::btn_O,          "btn_O",          "O programie ...",     Press::About, kUsual},
    {3, &M::btn_Generator,  "btn_Generator",  "Szablon.REK",         tdGenerator,  kUsual},
    {3, &M::btn_Zam,        "btn_Zam",        "Zamówienia",          tdZam,        kUsual},
    {3, &M::btn_PZ,         "btn_PZ",         "PZ,WZ,MM,PW",         tdRuch,       kUsual},
    {3, &M::btn_Banki,      "btn_Banki",      "Banki.REK",           tdBanki,      kNarrow},
    {3, &M::btn_OperBanki,  "btn_OperBanki",  "Oper.bankowe (dla banków w Banki.REK)",
                                                                     tdOperBanki,  kWide},
    {3, &M::btn_Remanent,   "btn_Remanent",   "Remanent (*.rem)",    tdRemanent,   kUsual},
    {3, &M::btn_Pomoc,      "btn_Pomoc",      "POMOC",               Press::Help,  kUsual},
};
// clang-format on

constexpr int kGridRows = 3;

// The two sides of the window differ only in their names, their label, the width of the folder
// box and what stands beside the refresh button: the hint on the source side, btn_1 on the
// destination side. One row each; one function builds either.
struct FileSide {
    QFrame* Tfrm_Main::*header;
    QLabel* Tfrm_Main::*label;
    QLineEdit* Tfrm_Main::*box;
    QPushButton* Tfrm_Main::*refresh;
    QTableView* Tfrm_Main::*list;
    const char* headerName;
    const char* labelName;
    const char* caption;  // UTF-8
    const char* boxName;
    int boxWidth;
    const char* refreshName;
    const char* listName;
};

// clang-format off
constexpr FileSide kSourceSide{&M::pnl_11, &M::lbl_1, &M::edt_1, &M::btn_SourceChange, &M::lv_1,
                               "pnl_11", "lbl_1", "Pliki ŹRÓDŁOWE:", "edt_1", 385,
                               "btn_SourceChange", "lv_1"};
constexpr FileSide kDestinationSide{&M::Panel2, &M::lbl_2, &M::edt_2, &M::btn_DestChange, &M::lv_2,
                                    "Panel2", "lbl_2", "Katalog DOCELOWY:", "edt_2", 353,
                                    "btn_DestChange", "lv_2"};
// clang-format on
constexpr int kHeaderHeight = 78;
constexpr int kStripHeight = 43;  // pnl_12
constexpr int kStatusLines = 3;

// The header (label, folder box, refresh button and what stands beside it) over the list.
void BuildSide(Tfrm_Main& window, QFrame* panel, const FileSide& side, QWidget* besideRefresh) {
    const StartFolder start = SystemDriveRoot();
    QFrame* header = NewPanel(panel, side.headerName, QFrame::Raised);
    QLabel* label = NewLabel(header, side.labelName, QString::fromUtf8(side.caption));
    label->setFont(ArialFont(19, true));
    QLineEdit* box = NewFolderBox(header, side.boxName, side.boxWidth, start.boxText);
    QPushButton* refresh =
        NewButton(header, side.refreshName, QStringLiteral("Odśwież listę zgodnie z wyborem"));
    besideRefresh->setParent(header);

    auto* refreshRow = new QHBoxLayout;
    refreshRow->addWidget(refresh);
    refreshRow->addWidget(besideRefresh);
    refreshRow->addStretch();
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(4, 1, 4, 2);
    headerLayout->setSpacing(2);
    headerLayout->addWidget(label);
    headerLayout->addWidget(box);
    headerLayout->addLayout(refreshRow);
    headerLayout->addStretch();  // both headers take one height; their rows stand at the top

    QTableView* list = NewFileList(panel, side.listName);
    ShowFolder(list, start.listFolder);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(list, 1);

    window.*side.header = header;
    window.*side.label = label;
    window.*side.box = box;
    window.*side.refresh = refresh;
    window.*side.list = list;
}

std::span<const GridButton> ButtonsOf(Edition edition) {
    if (edition == Edition::Export) {
        return kExportButtons;
    }
    return kStandardButtons;
}

QMessageBox::Icon IconOf(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::Warning:
            return QMessageBox::Warning;
        case DialogIcon::Error:
            return QMessageBox::Critical;
        case DialogIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

Tfrm_Main::Tfrm_Main(Edition edition, QWidget* parent)
    : QWidget(parent),
      edition_(edition),
      runBatch_(
          [](const BatchRequest& request, UserDialog& dialog, ConvertText& convert,
             BatchProgress& progress) { return RunBatch(request, dialog, convert, progress); }) {
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(kCaption);
    setFont(WindowFont());
    resize(DesignedSize(edition));

    createPanels();
    createSides();
    createEncodingStrip();
    createButtonGrid();
    createStatusLine();
    FitPanels();
    if (edition == Edition::Export) {
        FormCreate();
    }

    frm_about = new Tfrm_about(this);
    frm_Pomoc = new Tfrm_Pomoc(this);
    frm_Postep = new Tfrm_Postep(this);
    frm_Podglad = new Tfrm_Podglad(this);
    frm_Katalog = new Tfrm_Katalog(edition, this);
    connect(frm_Podglad, &Tfrm_Podglad::SourceChosen, this, [this](PlCharset charset) {
        for (int index = 0; index < cbb_1->count(); ++index) {
            if (CharsetForSelector(index, charset) == charset) {
                cbb_1->setCurrentIndex(index);
            }
        }
    });

    RestoreSettings();
    connect(cbb_1, &QComboBox::currentTextChanged, this,
            [](const QString& name) { Remember(kSourceEncodingKey, name); });
    connect(cbb_2, &QComboBox::currentTextChanged, this,
            [](const QString& name) { Remember(kTargetEncodingKey, name); });

    PlaceOnScreen(screen()->availableGeometry(), FrameOf(this));
}

// A folder remembered is shown again only where it is still a folder (a drive taken out since
// leaves the list at its start); an encoding only by a name the selectors have.
void Tfrm_Main::RestoreSettings() {
    const auto folder = [](const char* key) {
        const QString text = RememberedValue(key).toString();
        return !text.isEmpty() && QFileInfo(FolderOfText(text)).isDir() ? text : QString();
    };
    if (const QString source = folder(kSourceFolderKey); !source.isEmpty()) {
        edt_1->setText(source);
        btn_SourceChangeClick();
    }
    if (const QString destination = folder(kDestinationFolderKey); !destination.isEmpty()) {
        edt_2->setText(destination);
        btn_DestChangeClick();
    }
    for (const auto& [selector, key] :
         {std::pair{cbb_1, kSourceEncodingKey}, std::pair{cbb_2, kTargetEncodingKey}}) {
        const int entry = selector->findText(RememberedValue(key).toString());
        if (entry >= 0) {
            selector->setCurrentIndex(entry);
        }
    }
}

void Tfrm_Main::PlaceOnScreen(const QRect& available, const QMargins& frame) {
    setGeometry(FittedGeometry(DesignedSize(edition_), minimumSizeHint(), available, frame));
}

// pnl_1 fills the window and pnl_7 fills pnl_1; in pnl_7 the two sides share the splitter
// above the bottom strip pnl_8.
void Tfrm_Main::createPanels() {
    pnl_1 = NewPanel(this, "pnl_1");
    pnl_1->installEventFilter(this);  // pnl_1Resize
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(pnl_1);

    pnl_7 = NewPanel(pnl_1, "pnl_7");
    auto* pnl_1Layout = new QVBoxLayout(pnl_1);
    pnl_1Layout->setContentsMargins(1, 1, 1, 1);
    pnl_1Layout->addWidget(pnl_7);

    spl2 = new QSplitter(Qt::Horizontal, pnl_7);
    spl2->setObjectName(QStringLiteral("spl2"));
    spl2->setHandleWidth(8);
    spl2->setChildrenCollapsible(false);
    pnl_9 = NewPanel(spl2, "pnl_9", QFrame::Plain);
    pnl_9->setFrameShape(QFrame::NoFrame);
    pnl_10 = NewPanel(spl2, "pnl_10", QFrame::Plain);
    pnl_10->setFrameShape(QFrame::NoFrame);
    spl2->addWidget(pnl_9);
    spl2->addWidget(pnl_10);

    pnl_8 = NewPanel(pnl_7, "pnl_8", QFrame::Plain);
    pnl_8->setFrameShape(QFrame::NoFrame);

    auto* pnl_7Layout = new QVBoxLayout(pnl_7);
    pnl_7Layout->setContentsMargins(1, 1, 1, 1);
    pnl_7Layout->setSpacing(0);
    pnl_7Layout->addWidget(spl2, 1);
    pnl_7Layout->addWidget(pnl_8);
}

void Tfrm_Main::createSides() {
    lbl_6 = NewLabel(nullptr, "lbl_6",
                     QStringLiteral("1) Kliknij w nagłówki aby sortować\n2) zaznacz klika z CTRL"));
    Colour(lbl_6, kMaroon);
    BuildSide(*this, pnl_9, kSourceSide, lbl_6);
    btn_1 = NewButton(nullptr, "btn_1", QStringLiteral("Ustaw ten sam DIR co źródłowy"));
    BuildSide(*this, pnl_10, kDestinationSide, btn_1);
    lv_1Folder = lv_2Folder = SystemDriveRoot().listFolder;

    connect(btn_SourceChange, &QPushButton::clicked, this, &Tfrm_Main::btn_SourceChangeClick);
    connect(edt_1, &QLineEdit::returnPressed, this, &Tfrm_Main::btn_SourceChangeClick);
    connect(BrowseAction(edt_1), &QAction::triggered, this,
            [this] { edt_1AfterDialog(ChooseFolder(edt_1->text())); });
    connect(lv_1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrm_Main::lv_1ColumnClick);
    // The preview of the file in lv_1: from its menu, and with F3 anywhere in the window.
    act_Podglad = new QAction(QStringLiteral("Podgląd pliku…"), this);
    act_Podglad->setObjectName(QStringLiteral("act_Podglad"));
    act_Podglad->setShortcut(Qt::Key_F3);
    act_Podglad->setShortcutContext(Qt::WindowShortcut);
    connect(act_Podglad, &QAction::triggered, this, &Tfrm_Main::lv_1Preview);
    lv_1->setContextMenuPolicy(Qt::ActionsContextMenu);
    lv_1->addAction(act_Podglad);
    addAction(act_Podglad);

    connect(btn_DestChange, &QPushButton::clicked, this, &Tfrm_Main::btn_DestChangeClick);
    connect(btn_1, &QPushButton::clicked, this, &Tfrm_Main::btn_1Click);
    connect(edt_2, &QLineEdit::returnPressed, this, &Tfrm_Main::btn_DestChangeClick);
    connect(BrowseAction(edt_2), &QAction::triggered, this,
            [this] { edt_2AfterDialog(ChooseFolder(edt_2->text())); });
    connect(lv_2->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrm_Main::lv_2ColumnClick);
}

// The instruction, then "ze standardu:" with the source encoding and "do" with the target one.
void Tfrm_Main::createEncodingStrip() {
    pnl_12 = NewPanel(pnl_8, "pnl_12", QFrame::Raised);
    pnl_12->setFont(ArialFont(16, true));
    Colour(pnl_12, kMaroon);

    lbl_3 = NewLabel(pnl_12, "lbl_3",
                     QStringLiteral("Wskaż plik źródłowy i wskaż poniżej typ tego pliku. Zostanie "
                                    "dokonana konwersja polskich znaków zgodnie z ustawieniem "
                                    "obok ===>"));
    lbl_3->setFont(ArialFont(11, false));
    lbl_3->setWordWrap(true);
    FitToText(lbl_3, {345, 28});
    lbl_4 = NewLabel(pnl_12, "lbl_4", QStringLiteral("ze standardu:"));
    lbl_5 = NewLabel(pnl_12, "lbl_5", QStringLiteral("do"));

    cbb_1 = new QComboBox(pnl_12);
    cbb_1->setObjectName(QStringLiteral("cbb_1"));
    cbb_2 = new QComboBox(pnl_12);
    cbb_2->setObjectName(QStringLiteral("cbb_2"));
    connect(cbb_1, &QComboBox::currentIndexChanged, this,
            [this](int entry) { sourceEntry_ = entry; });
    connect(cbb_2, &QComboBox::currentIndexChanged, this,
            [this](int entry) { targetEntry_ = entry; });
    for (QComboBox* selector : {cbb_1, cbb_2}) {
        selector->setEditable(false);
        for (const std::string_view name : kCharsetNames) {
            selector->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));
        }
    }
    cbb_1->setCurrentIndex(1);  // MAZovia
    cbb_2->setCurrentIndex(0);  // CP-852

    auto* strip = new QHBoxLayout(pnl_12);
    strip->setContentsMargins(6, 2, 6, 2);
    strip->setSpacing(8);
    strip->addWidget(lbl_3);
    strip->addSpacing(8);
    strip->addWidget(lbl_4);
    strip->addWidget(cbb_1);
    strip->addWidget(lbl_5);
    strip->addWidget(cbb_2);
    strip->addStretch();
}

void Tfrm_Main::createButtonGrid() {
    auto* grid = new QVBoxLayout(pnl_8);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(pnl_12);
    QHBoxLayout* rows[kGridRows];
    for (QHBoxLayout*& row : rows) {
        row = new QHBoxLayout;
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(1);
        grid->addLayout(row);
    }

    for (const GridButton& entry : ButtonsOf(edition_)) {
        QPushButton* button = NewButton(pnl_8, entry.name, QString::fromUtf8(entry.caption));
        this->*entry.control = button;
        // The copy without conversion and the help stand out in both editions.
        if (entry.control == &M::btn_Copy || entry.control == &M::btn_Pomoc) {
            QFont bold = button->font();
            bold.setBold(true);
            button->setFont(bold);
        }
        FitToText(button, {entry.width, kButtonHeight});
        switch (entry.action.press) {
            case Press::Batch:
                connect(button, &QPushButton::clicked, this,
                        [this, type = entry.action.type] { TypeButtonClick(type); });
                break;
            case Press::About:
                connect(button, &QPushButton::clicked, this, &Tfrm_Main::btn_OClick);
                break;
            case Press::Help:
                connect(button, &QPushButton::clicked, this, &Tfrm_Main::btn_PomocClick);
                break;
            case Press::Folder:
                connect(button, &QPushButton::clicked, this, &Tfrm_Main::btn_KatalogClick);
                break;
        }
        rows[entry.row - 1]->addWidget(button);
    }
    for (QHBoxLayout* row : rows) {
        row->addStretch();
    }
    if (btn_Katalog == nullptr) {
        // The export edition's rows have no free cell: the button follows the target encoding,
        // and the keyboard reaches it there.
        btn_Katalog = NewButton(pnl_12, "btn_Katalog", QStringLiteral("Cały katalog…"));
        btn_Katalog->setFont(WindowFont());  // as the grid's buttons, not the strip's lettering
        btn_Katalog->setPalette(pnl_8->palette());
        FitToText(btn_Katalog, {kNarrow, kButtonHeight});
        connect(btn_Katalog, &QPushButton::clicked, this, &Tfrm_Main::btn_KatalogClick);
        auto* strip = static_cast<QHBoxLayout*>(pnl_12->layout());
        strip->insertWidget(strip->count() - 1, btn_Katalog);
        setTabOrder(cbb_2, btn_Katalog);
    }
}

QString Tfrm_Main::TypeCaption(Edition edition, TTypDokumentu type) {
    for (const GridButton& entry : ButtonsOf(edition)) {
        if (entry.action.press == Press::Batch && entry.action.type == type) {
            return QString::fromUtf8(entry.caption);
        }
    }
    return {};
}

// The panels keep their designed heights unless what they hold needs more in this system's
// fonts. Both side headers take the same height, so that the two lists start level.
void Tfrm_Main::FitPanels() {
    const auto needs = [](const QWidget* panel, int designed) {
        return std::max(designed, panel->layout()->totalMinimumSize().height());
    };
    const int header = std::max(needs(pnl_11, kHeaderHeight), needs(Panel2, kHeaderHeight));
    pnl_11->setFixedHeight(header);
    Panel2->setFixedHeight(header);
    pnl_12->setFixedHeight(needs(pnl_12, kStripHeight));
    pnl_8->setFixedHeight(needs(pnl_8, edition_ == Edition::Export ? 121 : 115));
}

// A strip of a few lines under the window's panels; a longer report scrolls.
void Tfrm_Main::createStatusLine() {
    scb_Status = new QScrollArea(this);
    scb_Status->setObjectName(QStringLiteral("scb_Status"));
    scb_Status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    scb_Status->setWidgetResizable(true);
    scb_Status->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scb_Status->setFocusPolicy(Qt::NoFocus);
    lbl_Status = NewLabel(nullptr, "lbl_Status", QString());
    lbl_Status->setWordWrap(true);
    lbl_Status->setTextFormat(Qt::PlainText);
    lbl_Status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_Status->setContentsMargins(3, 1, 3, 1);
    scb_Status->setWidget(lbl_Status);
    const int lines = kStatusLines * lbl_Status->fontMetrics().lineSpacing();
    scb_Status->setFixedHeight(lines + 2 * scb_Status->frameWidth() + 2);
    layout()->addWidget(scb_Status);
}

void Tfrm_Main::FormCreate() {
    setWindowTitle(windowTitle() + kExportSuffix);
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnl_1 && event->type() == QEvent::Resize) {
        ArrangeLists();  // pnl_1Resize
    }
    return QWidget::eventFilter(watched, event);
}

// Half the width to each side, and the columns back to name 130, size 70 and type hidden,
// whatever the user dragged.
void Tfrm_Main::ArrangeLists() {
    const int half = pnl_1->width() / 2;
    // The splitter's own width may not be laid out yet when pnl_1 reports its new size (the
    // first show); the width it is about to get is pnl_7's inside.
    const int sides =
        pnl_7->contentsRect().marginsRemoved(pnl_7->layout()->contentsMargins()).width();
    spl2->setSizes({half, std::max(0, sides - spl2->handleWidth() - half)});
    for (QTableView* list : {lv_1, lv_2}) {
        list->setColumnWidth(kNameColumn, kNameWidth);
        list->setColumnWidth(kSizeColumn, kSizeWidth);
        list->setColumnHidden(kTypeColumn, true);
    }
}

void Tfrm_Main::RefreshList(QLineEdit* box, QTableView* list, QString& shownFolder) {
    const QString folder = FolderOfText(box->text());
    if (!SameFolderText(folder, shownFolder)) {
        const QFileInfo info(folder);
        if (!info.isDir() || !info.isReadable()) {
            // The list keeps its folder and the box the text that failed.
            ShowException(this, QStringLiteral("Error setting path: \"%1\"").arg(box->text()));
            return;
        }
        ShowFolder(list, folder);
        shownFolder = folder;
        Remember(list == lv_1 ? kSourceFolderKey : kDestinationFolderKey, box->text());
    }
    ArrangeLists();
}

void Tfrm_Main::btn_SourceChangeClick() {
    RefreshList(edt_1, lv_1, lv_1Folder);
}

void Tfrm_Main::btn_DestChangeClick() {
    RefreshList(edt_2, lv_2, lv_2Folder);
}

// The source box's text as it stands, applied or not, becomes the destination.
void Tfrm_Main::btn_1Click() {
    edt_2->setText(edt_1->text());
    btn_DestChangeClick();
}

void Tfrm_Main::edt_1AfterDialog(const QString& folder) {
    edt_1->setText(folder);
    btn_SourceChangeClick();
}

void Tfrm_Main::edt_2AfterDialog(const QString& folder) {
    edt_2->setText(folder);
    btn_DestChangeClick();
}

// The folder the user picks, starting in the box's folder; on cancel the folder it started in.
QString Tfrm_Main::ChooseFolder(const QString& start) {
    const QString chosen = QFileDialog::getExistingDirectory(this, QString(), start);
    return chosen.isEmpty() ? start : QDir::toNativeSeparators(chosen);
}

// Always ascending, with no sort mark: a second click sorts the same way again.
void Tfrm_Main::lv_1ColumnClick(int column) {
    SortColumn = column;
    ModelOf(lv_1)->sort(SortColumn, Qt::AscendingOrder);
}

void Tfrm_Main::lv_2ColumnClick(int column) {
    SortColumn = column;
    ModelOf(lv_2)->sort(SortColumn, Qt::AscendingOrder);
}

std::vector<std::filesystem::path> Tfrm_Main::SelectedSources() const {
    const QModelIndex shown = lv_1->rootIndex();
    QModelIndexList rows = lv_1->selectionModel()->selectedRows(kNameColumn);
    // A selection left over from another folder is not what the user sees.
    rows.removeIf([&](const QModelIndex& row) { return row.parent() != shown; });
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::filesystem::path> sources;
    sources.reserve(std::size_t(rows.size()));
    for (const QModelIndex& row : rows) {
        sources.push_back(PathOf(ModelOf(lv_1)->FilePath(row)));
    }
    return sources;
}

// The batch runs inside the click. While it runs, its progress calls keep the window alive and
// show the progress window when it lasts; the window's own buttons take no input meanwhile.
// Its first file-system failure ends it and reaches the general error handler, after the
// status line has said what was done before it.
void Tfrm_Main::TypeButtonClick(TTypDokumentu type) {
    if (batchRunning_) {
        return;  // reached through the events handled for the batch running
    }
    batchRunning_ = true;
    const BatchRequest request{type, SelectedSources(), PathOf(lv_2Folder), edition_};
    BatchSummary summary{request.destDir, request.sources.size(), {}, BatchEnd::Whole, {}};
    QString failure;
    {
        const WaitCursor wait;
        WindowProgress progress(this, frm_Postep);
        following_ = &progress;
        try {
            const BatchReport report = runBatch_(request, *this, *this, progress);
            summary.files = report.files;
            summary.end = report.stopped ? BatchEnd::Stopped : BatchEnd::Whole;
        } catch (const std::exception& error) {
            summary.files = progress.Handled();
            summary.end = BatchEnd::Failed;
            failure = ErrorMessage(error);
        }
        if (summary.end != BatchEnd::Whole) {
            summary.unfinished = progress.Unfinished();
        }
        summary.selected = progress.Count().value_or(summary.selected);
        following_ = nullptr;
    }  // the input that came meanwhile is dropped here, while no batch can start yet
    batchRunning_ = false;
    ShowReport(ReportText(summary));
    if (summary.end == BatchEnd::Failed) {
        ShowException(this, failure);
    }
}

void Tfrm_Main::ShowReport(const QString& text) {
    lbl_Status->setText(text);
    scb_Status->ensureVisible(0, 0);
}

std::optional<std::filesystem::path> Tfrm_Main::FileToPreview() const {
    const QModelIndex current = lv_1->currentIndex();
    if (current.isValid() && current.parent() == lv_1->rootIndex() &&
        lv_1->selectionModel()->isRowSelected(current.row(), current.parent())) {
        return PathOf(ModelOf(lv_1)->FilePath(current.siblingAtColumn(kNameColumn)));
    }
    const std::vector<std::filesystem::path> selected = SelectedSources();
    if (selected.empty()) {
        return std::nullopt;
    }
    return selected.front();
}

// Shows the file in the encoding chosen as the source; a file that cannot be read reaches the
// general error handler.
void Tfrm_Main::lv_1Preview() {
    const std::optional<std::filesystem::path> file = FileToPreview();
    if (!file) {
        ShowReport(QStringLiteral("Podgląd: najpierw zaznacz plik na liście źródłowej."));
        return;
    }
    try {
        frm_Podglad->Load(*file, edition_, Chosen().from);
    } catch (const std::exception& error) {
        ShowException(this, ErrorMessage(error));
        return;
    }
    frm_Podglad->exec();
}

// The whole source folder into the destination folder (the same folder: in place), to the
// encoding chosen in cbb_2, as the plan window shows it.
void Tfrm_Main::btn_KatalogClick() {
    if (frm_Katalog->Load(PathOf(lv_1Folder), PathOf(lv_2Folder), Chosen().to)) {
        frm_Katalog->exec();
    }
}

void Tfrm_Main::btn_OClick() {
    frm_about->exec();
}

void Tfrm_Main::btn_PomocClick() {
    frm_Pomoc->exec();
}

DialogAnswer Tfrm_Main::Ask(const std::string& text, const std::string& caption, DialogIcon icon,
                            DialogButtons buttons, DialogTopic topic) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Time spent answering is not the batch's; the box stands over the progress window when
    // that is up.
    QWidget* over = this;
    if (following_ != nullptr && frm_Postep->isVisible()) {
        over = frm_Postep;
    }
    if (following_ != nullptr) {
        following_->Pause();
    }
    const QMessageBox::StandardButton pressed =
        ShowModalBox(over, QString::fromStdString(caption), shown, IconOf(icon), buttons,
                     FormOf(topic).byDefault);
    if (following_ != nullptr) {
        following_->Resume();
    }
    switch (pressed) {
        case QMessageBox::Yes:
            return DialogAnswer::Yes;
        case QMessageBox::No:
            return DialogAnswer::No;
        default:
            return DialogAnswer::Ok;
    }
}

void Tfrm_Main::Convert(std::span<std::uint8_t> text) {
    ConvertTextWithSelectors(sourceEntry_, targetEntry_, text);
}

EncodingPair Tfrm_Main::Chosen() const {
    return {CharsetForSelector(cbb_1->currentIndex(), SourceCharset),
            CharsetForSelector(cbb_2->currentIndex(), TargetCharset)};
}
