/*
 * Lays out the progress dialog and keeps its two pieces of state: the current file's size, which
 * scales the bar, and whether a stop was asked. ShowFile starts each file at zero and ShowDone
 * moves the bar in thousandths of it. The button, Escape and the close box all end in AskStop,
 * which disables the button until Reset readies it for the next batch. The dialog never closes
 * itself; the batch polls StopAsked.
 */
#include "app/Unit_Postep.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Fonts.h"

namespace {

// The bar counts in thousandths of the file: sizes above 2 GiB do not fit its int.
constexpr int kBarSteps = 1000;
constexpr int kNameWidth = 320;

}  // namespace

Tfrm_Postep::Tfrm_Postep(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frm_Postep"));
    setWindowTitle(QStringLiteral("Konwersja"));
    // A title bar with only the close box, which also reaches reject and so asks for a stop.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Blocks input to every other window of the program while it shows.
    setWindowModality(Qt::ApplicationModal);
    setFont(konwpl::WindowFont());

    lbl_1 = new QLabel(this);
    lbl_1->setObjectName(QStringLiteral("lbl_1"));
    lbl_2 = new QLabel(this);
    lbl_2->setObjectName(QStringLiteral("lbl_2"));
    lbl_2->setFont(konwpl::WindowFont(11, true));
    lbl_2->setMinimumWidth(kNameWidth);
    lbl_2->setTextFormat(Qt::PlainText);
    pgb_1 = new QProgressBar(this);
    pgb_1->setObjectName(QStringLiteral("pgb_1"));
    pgb_1->setRange(0, kBarSteps);
    pgb_1->setMinimumWidth(kNameWidth);
    btn_Przerwij = new QPushButton(QStringLiteral("Przerwij"), this);
    btn_Przerwij->setObjectName(QStringLiteral("btn_Przerwij"));
    btn_Przerwij->setAutoDefault(true);
    btn_Przerwij->setDefault(true);
    connect(btn_Przerwij, &QPushButton::clicked, this, &Tfrm_Postep::AskStop);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Przerwij);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // as large as its texts need, no more
    layout->addWidget(lbl_1);
    layout->addWidget(lbl_2);
    layout->addWidget(pgb_1);
    layout->addLayout(buttons);
}

void Tfrm_Postep::ShowFile(std::size_t index, std::size_t count, const QString& name,
                           std::uint64_t bytes) {
    // `index` counts from 0 and is shown from 1: index 1 of 5 reads "Plik 2 z 5".
    lbl_1->setText(QStringLiteral("Plik %1 z %2").arg(index + 1).arg(count));
    lbl_2->setText(name);
    bytes_ = bytes;
    pgb_1->setValue(0);
}

void Tfrm_Postep::ShowDone(std::uint64_t done) {
    // An empty file counts as one byte so the division never is by zero, and `done` is capped at
    // the size: 750000 of 3000000 bytes gives 750000 * 1000 / 3000000 = 250.
    const std::uint64_t whole = std::max<std::uint64_t>(bytes_, 1);
    pgb_1->setValue(int(std::min(done, whole) * kBarSteps / whole));
}

void Tfrm_Postep::Reset() {
    stopAsked_ = false;
    btn_Przerwij->setEnabled(true);
    btn_Przerwij->setText(QStringLiteral("Przerwij"));
}

void Tfrm_Postep::AskStop() {
    stopAsked_ = true;
    // Disabled so the request is made once; the text tells the user that the batch is still
    // finishing.
    btn_Przerwij->setEnabled(false);
    btn_Przerwij->setText(QStringLiteral("Przerywanie…"));
}
