// The About window: caption, size, texts, and the keys that close it.
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include "app/about/Unit_about.h"

// Each private slot runs as one test case under QTEST_MAIN, and each slot ending in _data supplies
// rows that the slot of the same name without the suffix reads back with QFETCH.
class Unit_about_test : public QObject {
    Q_OBJECT

private slots:
    void window();
    void labels_data();
    void labels();
    void contactIsTheProgramsOwn();
    void keys_data();
    void keys();
    void okButtonCloses();
};

// The minimum and maximum size are equal, so the window cannot be resized. The size is checked
// only as a lower bound, while the OK button's geometry must match exactly.
void Unit_about_test::window() {
    Tfrm_about about;
    QCOMPARE(about.windowTitle(), QStringLiteral("o programie..."));
    QVERIFY(about.width() >= 289 && about.height() >= 310);
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(about.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(about.BitBtn1->text(), QStringLiteral("OK"));
    QCOMPARE(about.BitBtn1->geometry(), QRect(112, 280, 75, 25));
    // The OK button is the only control that takes the focus.
    for (QWidget* child : about.findChildren<QWidget*>()) {
        // For every child, having any focus policy must go together with being BitBtn1, so a label
        // that takes focus fails here, and so does a button set to NoFocus.
        QCOMPARE(child->focusPolicy() != Qt::NoFocus, child == about.BitBtn1);
    }
}

// Each row gives a label's object name, its exact text and its designed rectangle, and labels()
// checks the widget against all three.
void Unit_about_test::labels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    QTest::newRow("Label1") << "Label1"
                            << "Konwerter polskich znaków KV720 v. 1.00" << QRect(3, 4, 282, 16);
    QTest::newRow("Label2") << "Label2"
                            << "Autor:" << QRect(12, 23, 28, 13);
    // The text begins with a space and a line break, and QCOMPARE is exact, so both must stay.
    QTest::newRow("Label4")
        << "Label4"
        << " \nJeżeli masz jakieś uwagi, sugestie lub propozyjce - kontaktuj się z nami."
        << QRect(8, 104, 276, 65);
    // The line break after the last sentence is part of the expected text.
    QTest::newRow("Label5") << "Label5"
                            << "PROGRAMU UŻYWASZ NA WŁASNĄ ODPOWIEDZIALNOŚĆ!\n"
                               "Autor NIE ODPOWIADA za ewentualne szkody wynikłe z jego "
                               "stosowania.\n"
                               "Pamiętaj! Zawsze WYKONUJ KOPIE ZAPASOWE DANYCH!\n"
                            << QRect(24, 184, 242, 91);
}

void Unit_about_test::labels() {
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    Tfrm_about about;
    // The lookup is by object name, so renaming a label breaks it, and the QVERIFY stops the test
    // before a null pointer is used.
    const auto* shown = about.findChild<QLabel*>(label);
    QVERIFY(shown != nullptr);
    QCOMPARE(shown->text(), text);
    // At its designed place, at least its designed size: more where this system's font needs it.
    QCOMPARE(shown->pos(), place.topLeft());
    QVERIFY2(shown->width() >= place.width() && shown->height() >= place.height(),
             qPrintable(QStringLiteral("%1x%2").arg(shown->width()).arg(shown->height())));
}

// Where the maker's contact data would stand, the program's own: its version and the Qt it runs
// with, what it converts, and who answers for it. No placeholder.
void Unit_about_test::contactIsTheProgramsOwn() {
    Tfrm_about about;
    // The split must give exactly four lines, so a trailing line break would add an empty fifth
    // entry and fail the count.
    const QStringList lines = about.Label3->text().split('\n');
    QCOMPARE(lines.size(), 4);
    // The pattern is anchored at both ends: "konwpl 1.0.0" passes, while "konwpl 1.0" fails, as
    // does anything that follows the third number.
    QVERIFY2(QRegularExpression(QStringLiteral("^konwpl \\d+\\.\\d+\\.\\d+$"))
                 .match(lines[0])
                 .hasMatch(),
             qPrintable(lines[0]));
    // qVersion() reports the Qt the test runs with, so this line follows the runtime library
    // rather than a fixed number.
    QCOMPARE(lines[1], QStringLiteral("Qt %1 (licencja LGPL 3)").arg(qVersion()));
    QCOMPARE(lines[2], QStringLiteral("kodowania: Mazovia, CP-852, WIN1250"));
    QCOMPARE(lines[3], QStringLiteral("kontakt: ten, od kogo masz program"));
    QCOMPARE(about.Label3->pos(), QPoint(68, 24));
    QVERIFY(about.Label3->width() >= 166 && about.Label3->height() >= 78);
    // A label that grows for a larger font must still lie wholly inside the dialog.
    QVERIFY(about.rect().contains(about.Label3->geometry()));
}

// Return and keypad Enter are separate key codes, and both must close the dialog, while a letter
// or F1 must leave it open.
void Unit_about_test::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
    QTest::newRow("F1") << int(Qt::Key_F1) << false;
}

// Shown modally, as the main window shows it; the key goes to the control with the focus.
void Unit_about_test::keys() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    Tfrm_about about;
    bool stillOpen = false;
    // A zero-delay timer fires only once exec() runs its event loop, so the key reaches a dialog
    // already shown modally. If it stays open, reject() ends exec() so the test does not hang, and
    // that gives Rejected for keys that must not close.
    QTimer::singleShot(0, &about, [&] {
        QTest::keyClick(about.BitBtn1, Qt::Key(key));
        stillOpen = about.isVisible();
        if (stillOpen) {
            about.reject();
        }
    });
    const int result = about.exec();
    QCOMPARE(!stillOpen, closes);
    // Every closing key, Escape included, is expected to end exec() with Accepted.
    QCOMPARE(result, closes ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

void Unit_about_test::okButtonCloses() {
    Tfrm_about about;
    // The click is queued the same way, so it happens inside exec(), which must then return
    // Accepted.
    QTimer::singleShot(0, about.BitBtn1, &QPushButton::click);
    QCOMPARE(about.exec(), int(QDialog::Accepted));
}

QTEST_MAIN(Unit_about_test)
#include "Unit_about_test.moc"
