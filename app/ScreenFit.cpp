#include "app/ScreenFit.h"

#include <algorithm>

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace konwpl {

QRect FittedGeometry(QSize designed, QSize minimum, const QRect& available, const QMargins& frame) {
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = designed.boundedTo(room).expandedTo(minimum);
    const QSize outer = size.grownBy(frame);
    const QPoint corner(available.x() + std::max(0, (available.width() - outer.width()) / 2),
                        available.y() + std::max(0, (available.height() - outer.height()) / 2));
    return {corner + QPoint(frame.left(), frame.top()), size};
}

QMargins FrameOf(QWidget* window) {
    // Room for a thin border on every side: Windows 10 draws its resizing borders invisible and
    // Qt leaves them out of the frame, but Wine and other window managers draw them.
    const int border = 4;
    window->winId();
    if (const QWindow* handle = window->windowHandle()) {
        if (const QMargins known = handle->frameMargins(); !known.isNull()) {
            return {std::max(known.left(), border), std::max(known.top(), border),
                    std::max(known.right(), border), std::max(known.bottom(), border)};
        }
    }
    return {border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border,
            border};
}

void OpenFitted(QWidget* window, QSize designed) {
    const QMargins frame = FrameOf(window);
    window->setGeometry(FittedGeometry(designed, window->minimumSizeHint(),
                                       window->screen()->availableGeometry(), frame));
}

}  // namespace konwpl
