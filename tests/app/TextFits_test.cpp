// Every caption and label of the program's windows fits its control, in whatever fonts the
// system has: the test runs once with the system's fonts and again under font sets without
// the Arial-compatible faces (see CMakeLists.txt).
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/Fonts.h"
#include "app/Unit_Main.h"
#include "app/Unit_Podglad.h"
#include "app/Unit_Postep.h"
#include "app/about/Unit_about.h"
#include "app/help/Unit_Help.h"
#include "tests/app/WindowTests.h"

using namespace konwpl;
using namespace windowtests;

namespace {

// Builds the failure line from the control's object name, its text and both sizes, e.g. a caption
// needing 64x17 in a 58x17 contents rect reads "<name> \"<text>\" needs 64x17, has 58x17".
QString Describe(const QWidget* control, const QString& text, QSize needed, QSize room) {
    return QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
        .arg(control->objectName(), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// The room inside a label's frame and margin, and what its text takes there.
QString LabelMisfit(const QLabel* label) {
    // contentsRect already excludes the frame, and the label's margin is removed on all four
    // sides, so a 100x20 contents rect with margin 2 leaves 96x16.
    const QRect room = label->contentsRect().marginsRemoved(
        QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    const QFontMetrics metrics = label->fontMetrics();
    // Wrapped text is laid out at the room's width inside a box 1<<20 high, so only its height can
    // grow; unwrapped text is measured at its natural width and height.
    const QSize needed =
        label->wordWrap()
            ? metrics
                  .boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                int(label->alignment()) | Qt::TextWordWrap, label->text())
                  .size()
            : metrics.size(0, label->text());
    // Overflow in either direction is a misfit; an empty string means the label fits, and Misfits
    // drops those.
    if (needed.width() > room.width() || needed.height() > room.height()) {
        return Describe(label, label->text(), needed, room.size());
    }
    return {};
}

// The room the style leaves for a button's caption inside its frame, and what the caption (with
// its icon) takes.
QString ButtonMisfit(const QPushButton* button) {
    // The option is filled the way the button paints itself, with its text, icon and auto-default
    // feature, so the style reports the same contents rect the button really uses.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // TextShowMnemonic keeps a "&" marker out of the width. An icon adds its width plus a 4-pixel
    // gap, and the height becomes the taller of text and icon.
    QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull()) {
        needed.rwidth() += button->iconSize().width() + 4;
        needed.setHeight(std::max(needed.height(), button->iconSize().height()));
    }
    if (needed.width() > room.width() || needed.height() > room.height()) {
        return Describe(button, button->text(), needed, room.size());
    }
    return {};
}

// A control that its parent, or any panel further out, shows only in part.
QString ClippedBy(const QWidget* control) {
    // Each geometry is in its parent's coordinates, so it is checked against the parent's own
    // rect, one level at a time. The walk stops below the top-level window, so the window itself
    // is never checked.
    for (const QWidget* widget = control; !widget->isWindow(); widget = widget->parentWidget()) {
        const QRect inside = widget->parentWidget()->rect();
        if (!inside.contains(widget->geometry())) {
            return QStringLiteral("%1 lies partly outside %2")
                .arg(control->objectName(), widget->parentWidget()->objectName());
        }
    }
    return {};
}

QStringList Misfits(const QWidget* window) {
    QStringList misfits;
    // Hidden labels and labels with blank text are skipped. Every shown button is checked.
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().trimmed().isEmpty()) {
            misfits << LabelMisfit(label) << ClippedBy(label);
        }
    }
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            misfits << ButtonMisfit(button) << ClippedBy(button);
        }
    }
    // Both checks append for every control, so the empty results for controls that fit are removed
    // here.
    misfits.removeAll(QString());
    return misfits;
}

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;

}  // namespace

// Lets a QTest data column hold the std::function that builds each window.
Q_DECLARE_METATYPE(WindowMaker)

class TextFits_test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyTextFits_data();
    void everyTextFits();
};

// The faces this run really got, for the log.
void TextFits_test::initTestCase() {
    // QFontInfo reports the face actually matched, which may differ from the family requested when
    // a font is missing.
    qInfo("window face: %s, Arial: %s", qPrintable(QFontInfo(WindowFont()).family()),
          qPrintable(QFontInfo(ArialFont(11)).family()));
}

void TextFits_test::everyTextFits_data() {
    // Each row only supplies a factory, so every row builds and shows a fresh window inside
    // everyTextFits.
    QTest::addColumn<WindowMaker>("make");
    QTest::newRow("main window, standard edition")
        << WindowMaker([] { return std::make_unique<Tfrm_Main>(Edition::Standard); });
    QTest::newRow("main window, export edition")
        << WindowMaker([] { return std::make_unique<Tfrm_Main>(Edition::Export); });
    QTest::newRow("help window") << WindowMaker([] { return std::make_unique<Tfrm_Pomoc>(); });
    QTest::newRow("About window") << WindowMaker([] { return std::make_unique<Tfrm_about>(); });
    QTest::newRow("progress window") << WindowMaker([] {
        auto window = std::make_unique<Tfrm_Postep>();
        window->setWindowModality(Qt::NonModal);
        // The done amount is 40% of the size passed to ShowFile: 1,732,800 of 4,332,000.
        window->ShowFile(11, 12, QStringLiteral("MM__2008.REK"), 4332 * 1000);
        window->ShowDone(4332 * 400);
        return window;
    });
    QTest::newRow("preview window") << WindowMaker([] {
        // Static so the folder and its file outlive the lambda while the window is shown and
        // measured.
        static PolishFolder folder;
        // One 557-byte record gets the Mazovia-encoded text's length in byte 4 and the text from
        // byte 5. The record is written twice, so the file holds two records.
        QByteArray record(557, '\0');
        const QByteArray text =
            Encode(QStringLiteral("Zażółć gęślą jaźń, Łódź"), PlCharset::Mazovia);
        record[4] = char(text.size());
        record.replace(5, int(text.size()), text);
        WriteFile(folder.filePath("ADRESY.REK"), record + record);
        auto window = std::make_unique<Tfrm_Podglad>();
        window->Load(std::filesystem::path(folder.filePath("ADRESY.REK").toStdU16String()),
                     Edition::Standard, PlCharset::Mazovia);
        return window;
    });
    QTest::newRow("progress window, stopping") << WindowMaker([] {
        auto window = std::make_unique<Tfrm_Postep>();
        window->setWindowModality(Qt::NonModal);
        window->ShowFile(0, 1, QStringLiteral("ADRESY.REK"), 557);
        // Rejecting after ShowFile puts the window in the state named by this row.
        window->reject();
        return window;
    });
}

void TextFits_test::everyTextFits() {
    QFETCH(WindowMaker, make);
    const std::unique_ptr<QWidget> window = make();
    // Measuring waits until the window is exposed, so layouts have given every control its final
    // geometry.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QStringList misfits = Misfits(window.get());
    // All misfits are joined, one per line, into the failure message.
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TextFits_test)
#include "TextFits_test.moc"
