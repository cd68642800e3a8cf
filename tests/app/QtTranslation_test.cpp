// Qt's own texts in Polish: the boxes' standard buttons and the lists' column heads, from Qt's
// translations folder or, in a program linked statically with Qt, from the copy it carries.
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
    void polishTexts_data();
    void polishTexts();
    void englishStaysEnglish();
    void staticProgramCarriesPolish();
};

void QtTranslation_test::polishTexts_data() {
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Yes") << QMessageBox::Yes << QStringLiteral("&Tak");
    QTest::newRow("No") << QMessageBox::No << QStringLiteral("&Nie");
    QTest::newRow("OK") << QMessageBox::Ok << QStringLiteral("OK");
}

void QtTranslation_test::polishTexts() {
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, text);
    QTranslator translator;
    QVERIFY(konwpl::LoadQtTranslation(translator, QLocale(QLocale::Polish, QLocale::Poland)));
    QVERIFY(QCoreApplication::installTranslator(&translator));

    QMessageBox box(QMessageBox::Warning, "Pytanie", "?", QMessageBox::Yes | QMessageBox::No);
    box.addButton(QMessageBox::Ok);
    QCOMPARE(box.button(button)->text(), text);
    QFileSystemModel files;
    QCOMPARE(files.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
    QCOMPARE(files.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Rozmiar"));
    QCoreApplication::removeTranslator(&translator);
}

// Where Qt's folder has an English file it changes nothing; the program carries none.
void QtTranslation_test::englishStaysEnglish() {
    QTranslator translator;
    if (konwpl::LoadQtTranslation(translator, QLocale(QLocale::English, QLocale::UnitedStates))) {
        QCoreApplication::installTranslator(&translator);
    }
    QMessageBox box(QMessageBox::Warning, "Question", "?", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    QCOMPARE(QFileSystemModel().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCoreApplication::removeTranslator(&translator);
}

void QtTranslation_test::staticProgramCarriesPolish() {
#ifdef KONWPL_STATIC_QT
    QVERIFY(QFile::exists(":/translations/qtbase_pl.qm"));
    QTranslator translator;
    QVERIFY(translator.load(":/translations/qtbase_pl.qm"));
    QVERIFY(translator.language().startsWith(QStringLiteral("pl")));
#else
    QSKIP("Qt is a shared library here, with its translations in its own folder");
#endif
}

QTEST_MAIN(QtTranslation_test)
#include "QtTranslation_test.moc"
