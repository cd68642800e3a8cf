/*
 * Measures how large a button or a label must be to show its text in the font it really got, never
 * smaller than its designed size, and places hand-laid controls at those sizes. ButtonSizeFor and
 * LabelSizeFor only measure and change nothing. FitToText fixes a control at the measured size.
 * PlaceGrown measures every control the same way, then moves controls down or to the right so that
 * a grown control does not cover its neighbours, and returns a client size that keeps the designed
 * right and bottom margins. No state is kept between calls.
 */
#include "app/TextFit.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <vector>

namespace konwpl {

QSize ButtonSizeFor(const QPushButton* button, QSize designed) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // The style is asked for its contents rectangle at the designed size, so subtracting it gives
    // the frame it adds. For example, a designed 90 × 25 button with contents of 82 × 17 has a
    // frame of 8 × 8.
    option.rect = QRect(QPoint(), designed);
    if (button->autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    QStyle* style = button->style();
    // What the style takes for its frame around the caption, at the designed size.
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QSize frame = designed - contents.size();

    QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull()) {
        // The 4 pixels are the space left between icon and text. The caption is as tall as the
        // taller of the two.
        caption.rwidth() += option.iconSize.width() + 4;
        caption.setHeight(std::max(caption.height(), option.iconSize.height()));
    }
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    // An example: with a frame of 8 × 8, a caption of 95 × 15 and a margin of 6, the sum is 109 ×
    // 25, so a designed 90 × 25 button becomes 109 × 25.
    return designed.expandedTo(caption + frame + QSize(margin, 2));
}

QSize LabelSizeFor(const QLabel* label, QSize designed) {
    const QMargins margins = label->contentsMargins() + QMargins(label->margin(), label->margin(),
                                                                 label->margin(), label->margin());
    // These are the whole horizontal and vertical margins: the contents margins plus the label's
    // own margin on each side.
    const int across = margins.left() + margins.right();
    const int down = margins.top() + margins.bottom();
    const QFontMetrics metrics = label->fontMetrics();
    const QString text = label->text();
    if (!label->wordWrap()) {
        // With flags 0 the text is measured unwrapped, one line per line break, plus the margins.
        return designed.expandedTo(metrics.size(0, text) + QSize(across, down));
    }
    // The width starts as the room inside the designed margins and is widened only by a word that
    // would not fit in it.
    int width = designed.width() - across;
    // A word longer than the designed width would be cut whatever the height.
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        width = std::max(width, metrics.horizontalAdvance(word));
    }
    // The height of 1 << 20 is tall enough never to limit the text. The label's own alignment is
    // passed with word wrap, so the measured lines break as the label breaks them.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                               int(label->alignment()) | Qt::TextWordWrap, text);
    return designed.expandedTo(QSize(width + across, wrapped.height() + down));
}

void FitToText(QPushButton* button, QSize designed) {
    button->setFixedSize(ButtonSizeFor(button, designed));
}

void FitToText(QLabel* label, QSize designed) {
    label->setFixedSize(LabelSizeFor(label, designed));
}

QSize PlaceGrown(QSize designedClient, std::span<const DesignedPlace> controls) {
    // Each control's needed size, in the same order as `controls`. Buttons and labels are
    // measured; any other control keeps its designed size.
    std::vector<QSize> sizes;
    sizes.reserve(controls.size());
    for (const DesignedPlace& placed : controls) {
        const QSize designed = placed.place.size();
        if (const auto* button = qobject_cast<const QPushButton*>(placed.control)) {
            sizes.push_back(ButtonSizeFor(button, designed));
        } else if (const auto* label = qobject_cast<const QLabel*>(placed.control)) {
            sizes.push_back(LabelSizeFor(label, designed));
        } else {
            sizes.push_back(designed);
        }
    }
    // How far each control moves: out of the way of a control designed above it, or to its
    // left on the same lines, that has grown into it, keeping the gap that was drawn between
    // them (up to a few pixels). Designed places are compared, so the order of `controls` does
    // not matter; a control's shift only ever adds.
    const auto keptGap = [](int drawn) { return std::clamp(drawn, 0, 4); };
    const std::size_t count = controls.size();
    std::vector<QPoint> shift(count);
    // Shifts only grow, and each pass carries them one step further along a chain of controls that
    // push one another. With `count` passes, even a chain through every control settles.
    for (std::size_t pass = 0; pass < count; ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            const QRect& mine = controls[i].place;
            for (std::size_t j = 0; j < count; ++j) {
                const QRect& other = controls[j].place;
                // Any control lying wholly above pushes, even one in another column. For example,
                // if the other runs from 10 to 29 and mine starts at 35, the drawn gap is 5, kept
                // as 4. Grown to 30 high, the other ends at 40, so the shift is 40 + 4 − 35 = 9.
                // Left ungrown, the result is −1 and the shift stays 0.
                if (other.bottom() < mine.top()) {
                    const int grownBottom = other.top() + shift[j].y() + sizes[j].height();
                    const int gap = keptGap(mine.top() - other.bottom() - 1);
                    shift[i].setY(std::max(shift[i].y(), grownBottom + gap - mine.top()));
                } else if (other.right() < mine.left() && other.top() <= mine.bottom() &&
                           mine.top() <= other.bottom()) {
                    const int grownRight = other.left() + shift[j].x() + sizes[j].width();
                    const int gap = keptGap(mine.left() - other.right() - 1);
                    shift[i].setX(std::max(shift[i].x(), grownRight + gap - mine.left()));
                }
            }
        }
    }
    QRect designedExtent;
    QRect grownExtent;
    for (std::size_t i = 0; i < count; ++i) {
        const QRect grown(controls[i].place.topLeft() + shift[i], sizes[i]);
        controls[i].control->setGeometry(grown);
        designedExtent |= controls[i].place;
        grownExtent |= grown;
    }
    // The designed margin between the controls and the client edge. For example, a client 400 wide
    // whose controls end at x = 389 has a margin of 10; grown controls ending at 409 make the
    // client 420 wide. With no controls, both extents are null and the designed client is
    // returned.
    const QSize margin(designedClient.width() - 1 - designedExtent.right(),
                       designedClient.height() - 1 - designedExtent.bottom());
    return designedClient.expandedTo(QSize(grownExtent.right() + 1 + margin.width(),
                                           grownExtent.bottom() + 1 + margin.height()));
}

}  // namespace konwpl
