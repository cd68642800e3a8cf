// Qt's own texts in Polish whatever the system's language: the boxes' standard buttons and the
// lists' column heads, from Qt's translations folder or from the copy the program carries.
#include <QFile>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

#include "app/QtTranslation.h"

class QtTranslation_test : public QObject {
    Q_OBJECT

private slots:
    void polishOnAnySystem_data();
    void polishOnAnySystem();
    void programCarriesPolish();
};

void QtTranslation_test::polishOnAnySystem_data() {
    QTest::addColumn<QLocale>("system");
    QTest::newRow("Polish") << QLocale(QLocale::Polish, QLocale::Poland);
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
}

void QtTranslation_test::polishOnAnySystem() {
    QFETCH(QLocale, system);
    QLocale::setDefault(system);
    QTranslator translator;
    QVERIFY(konwpl::LoadPolishQtTranslation(translator));
    QVERIFY(QCoreApplication::installTranslator(&translator));

    QMessageBox box(QMessageBox::Warning, "Pytanie", "?", QMessageBox::Yes | QMessageBox::No);
    box.addButton(QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Tak"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nie"));
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    QFileSystemModel files;
    QCOMPARE(files.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
    QCOMPARE(files.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Rozmiar"));
    QCoreApplication::removeTranslator(&translator);
    QLocale::setDefault(QLocale::system());
}

// The copy the program carries, for a system without Qt's translations (and a program linked
// statically with Qt, which has no Qt folder to look in).
void QtTranslation_test::programCarriesPolish() {
#ifdef KONWPL_CARRIES_QT_POLISH
    QVERIFY(QFile::exists(":/translations/qtbase_pl.qm"));
    QTranslator translator;
    QVERIFY(translator.load(":/translations/qtbase_pl.qm"));
    QVERIFY(translator.language().startsWith(QStringLiteral("pl")));
#else
    QSKIP("Built without qt6-translations-l10n: the program carries no Polish translation");
#endif
}

QTEST_MAIN(QtTranslation_test)
#include "QtTranslation_test.moc"
