// What the window tests share: answering the modal boxes a step opens, recording what a type
// button hands to the batch driver, files and folders to show in the lists, and address
// records with Polish letters.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/Unit_Main.h"
#include "charset/CodePages.h"
#include "charset/PlLetters.h"
#include "records/REKORDY.h"

Q_DECLARE_METATYPE(konwpl::Edition)
Q_DECLARE_METATYPE(konwpl::DialogIcon)
Q_DECLARE_METATYPE(konwpl::DialogButtons)
Q_DECLARE_METATYPE(konwpl::DialogAnswer)
Q_DECLARE_METATYPE(konwpl::DialogTopic)
Q_DECLARE_METATYPE(konwpl::PlCharset)

namespace windowtests {

using namespace konwpl;

// A message box as the user saw it.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts{};  // from left to right, as shown
    bool iconShown = false;
    bool leftByEscapeOrClose = false;  // set when the box was tried that way first
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

// Watches for the modal boxes that a step opens, records each and presses the scripted answer
// (OK where the script has run out). With `tryEscape`, every box is first offered Escape and
// its close box.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {}, bool tryEscape = false)
        : answers_(std::move(answers)), tryEscape_(tryEscape) {
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::Look);
        timer_.start(10);
    }
    const QList<SeenBox>& seen() const { return seen_; }

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        SeenBox seen{box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [](const auto* a, const auto* b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        for (const QAbstractButton* button : buttons) {
            seen.buttonTexts << button->text();
        }
        seen.iconShown = !box->iconPixmap().isNull();
        if (const QCursor* cursor = QApplication::overrideCursor()) {
            seen.cursor = cursor->shape();
        }
        if (tryEscape_) {
            QTest::keyClick(box, Qt::Key_Escape);
            if (box->isVisible()) {
                box->close();
            }
            seen.leftByEscapeOrClose = !box->isVisible();
        }
        seen_.push_back(seen);
        if (box->isVisible()) {
            const QMessageBox::StandardButton answer =
                answers_.isEmpty() ? QMessageBox::Ok : answers_.takeFirst();
            if (QAbstractButton* button = box->button(answer)) {
                button->click();
            } else {
                box->done(QMessageBox::Ok);
            }
        }
    }

    QList<QMessageBox::StandardButton> answers_;
    bool tryEscape_;
    QList<SeenBox> seen_;
    QTimer timer_;
};

// What a type button handed to the batch driver.
struct Recorder {
    std::vector<BatchRequest> requests;
    Tfrm_Main::BatchRunner runner() {
        return [this](const BatchRequest& request, UserDialog&, ConvertText&, BatchProgress&) {
            requests.push_back(request);
            return BatchReport{};
        };
    }
};

// A fresh folder under the temporary folder, removed with everything in it: its name holds all
// eighteen Polish letters and a space, so that a path which loses them on the way names no
// folder and the test fails.
class PolishFolder : public QTemporaryDir {
public:
    PolishFolder()
        : QTemporaryDir(QDir::tempPath() +
                        QStringLiteral("/konwpl zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ-XXXXXX")) {}
};

inline QString BoxText(const QString& folder) {
    return QDir::toNativeSeparators(folder);
}

// The file names in a list, from the first row shown to the last.
inline QStringList ShownNames(const QTableView* list) {
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        names << list->model()
                     ->index(row, 0, list->rootIndex())
                     .data(QFileSystemModel::FileNameRole)
                     .toString();
    }
    return names;
}

inline bool WaitForNames(const QTableView* list, const QStringList& names) {
    return QTest::qWaitFor([&] { return ShownNames(list) == names; }, 5000);
}

inline QFileSystemModel* FilesOf(const QTableView* list) {
    return list->findChild<QFileSystemModel*>(list->objectName() + "Files");
}

inline void Apply(QLineEdit* box, QPushButton* refresh, const QString& folder) {
    box->setText(BoxText(folder));
    refresh->click();
}

inline void SelectRows(QTableView* list, const QStringList& names) {
    const QStringList shown = ShownNames(list);
    for (const QString& name : names) {
        const QModelIndex row =
            list->model()->index(int(shown.indexOf(name)), 0, list->rootIndex());
        list->selectionModel()->select(row,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Clicks the header of a list's column as the user does.
inline void ClickHeader(QTableView* list, int column) {
    QHeaderView* header = list->horizontalHeader();
    const QPoint inside(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inside);
}

// A text in one encoding.
inline QByteArray Encode(const QString& text, PlCharset charset) {
    return QByteArray::fromStdString(FromUtf8(text.toStdString(), charset));
}

// An address record (557 bytes, standard edition) with text in its first and last field and
// every other field empty. By default the bytes outside the texts hold Mazovia letters too:
// they are not text and must stay. KV720 itself writes zeros there (`between` 0).
inline QByteArray AddressRecord(const QString& first, const QString& last, PlCharset charset,
                                char between = char(0x86) /* Mazovia "ą" */) {
    QByteArray record(557, between);
    ForEachTextField(*LayoutFor(tdAdresy, Edition::Standard),
                     [&](std::size_t offset, std::uint8_t) { record[qsizetype(offset)] = 0; });
    const auto put = [&](int offset, const QString& text) {
        record[offset] = char(text.size());
        record.replace(offset + 1, int(text.size()), Encode(text, charset));
    };
    put(4, first);
    put(527, last);
    return record;
}

inline std::unique_ptr<Tfrm_Main> NewWindow(Edition edition = Edition::Standard) {
    auto window = std::make_unique<Tfrm_Main>(edition);
    window->show();
    return window;
}

inline const QStringList kCharsetEntries{"CP-852", "MAZovia", "WIN1250"};

}  // namespace windowtests
