#include "app/about/Unit_about.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/Fonts.h"
#include "app/TextFit.h"

namespace {

#ifndef KONWPL_VERSION
#define KONWPL_VERSION "unknown"
#endif

// Where the maker's contact data would stand: what the program itself is, all of it true of
// the program running. The project has no postal address, telephone or mailbox of its own:
// whoever gave the user the program answers for it.
QString Contact() {
    return QStringLiteral(
               "konwpl %1\n"
               "Qt %2 (licencja LGPL 3)\n"
               "kodowania: Mazovia, CP-852, WIN1250\n"
               "kontakt: ten, od kogo masz program")
        .arg(QStringLiteral(KONWPL_VERSION), QString::fromLatin1(qVersion()));
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

Tfrm_about::Tfrm_about(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_about"));
    setWindowTitle(QStringLiteral("o programie..."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(konwpl::WindowFont());

    Label1 = NewLabel(this, "Label1", QStringLiteral("Konwerter polskich znaków KV720 v. 1.00"));
    Label1->setFont(konwpl::WindowFont(13, true));
    Label2 = NewLabel(this, "Label2", QStringLiteral("Autor:"));
    Label3 = NewLabel(this, "Label3", Contact());
    Label4 = NewLabel(this, "Label4",
                      QStringLiteral(" \nJeżeli masz jakieś uwagi, sugestie lub propozyjce - "
                                     "kontaktuj się z nami."));
    Label5 = NewLabel(this, "Label5",
                      QStringLiteral("PROGRAMU UŻYWASZ NA WŁASNĄ ODPOWIEDZIALNOŚĆ!\n"
                                     "Autor NIE ODPOWIADA za ewentualne szkody wynikłe z jego "
                                     "stosowania.\n"
                                     "Pamiętaj! Zawsze WYKONUJ KOPIE ZAPASOWE DANYCH!\n"));
    for (QLabel* centred : {Label4, Label5}) {
        centred->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        centred->setWordWrap(true);
    }

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setFocus();
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // The designed places; a text that needs more room in this system's fonts gets it.
    const konwpl::DesignedPlace places[] = {
        {Label1, {3, 4, 282, 16}},   {Label2, {12, 23, 28, 13}},   {Label3, {68, 24, 166, 78}},
        {Label4, {8, 104, 276, 65}}, {Label5, {24, 184, 242, 91}}, {BitBtn1, {112, 280, 75, 25}},
    };
    setFixedSize(konwpl::PlaceGrown({289, 310}, places));
}

// Escape closes the window as its OK button does, whichever control has the focus; every other
// key goes on to the control (Enter to the OK button).
void Tfrm_about::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        done(QDialog::Accepted);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Windows shows a tool window without making it the active one: Enter and Escape would go to
// the main window, which this modal window blocks, until the user clicked it.
void Tfrm_about::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (visible) {
        activateWindow();
    }
}
