// Where a window opens: whole inside the available area of its screen (the screen without the
// taskbar), frame and title bar included, and centred in it. A laptop of 1366 × 768 pixels at
// 125 % or 150 % has less room than the windows were drawn for: there a window is made smaller
// than its designed size, as far as its layout lets it, so that the user can reach every control
// and move the window by its title bar.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace konwpl {

// The window's own rectangle (without its frame) in the screen's coordinates: its designed
// size where `available` has room for it and for the frame around it, else as large as there
// is room for, and never smaller than `minimum`; placed so that the frame is centred in
// `available`. A window that cannot fit even at its minimum keeps its title bar at the top
// left of the area, where the user can still take it.
QRect FittedGeometry(QSize designed, QSize minimum, const QRect& available, const QMargins& frame);

// The frame that the system draws around `window`, at least a thin border on every side: known
// on Windows once the window exists (created here if it does not yet); where the window manager
// tells it only once the window is shown (X11), a title bar and borders as most draw them.
QMargins FrameOf(QWidget* window);

// Gives `window` its fitted geometry on the screen it opens on.
void OpenFitted(QWidget* window, QSize designed);

}  // namespace konwpl
