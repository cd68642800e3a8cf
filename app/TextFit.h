// Room for every text whatever fonts the system has. The windows were drawn for the Windows
// faces; where those are missing, another face can be wider or taller. A control keeps its
// designed size as a minimum and grows to what its text needs in the font it really got.
#pragma once

#include <QRect>
#include <QSize>
#include <span>

class QLabel;
class QPushButton;
class QWidget;

namespace konwpl {

// The size a button needs for its caption (and icon) inside the style's frame, at least
// `designed`.
QSize ButtonSizeFor(const QPushButton* button, QSize designed);

// The size a label needs for its text, at least `designed`. A word-wrapped label keeps its
// designed width (or the width of its longest word) and grows downwards.
QSize LabelSizeFor(const QLabel* label, QSize designed);

// Fixes a button or a label at the size its text needs, at least the designed one.
void FitToText(QPushButton* button, QSize designed);
void FitToText(QLabel* label, QSize designed);

// A control of a window laid out by hand, at its designed place.
struct DesignedPlace {
    QWidget* control;
    QRect place;
};

// Puts each control at its designed place, grown to its text (buttons and labels; other
// controls keep their size). A control that grows into one designed below it pushes that one
// down, one that grows into a control to its right on the same lines pushes it aside, and the
// window grows to keep its designed margins. Returns the window's client size.
QSize PlaceGrown(QSize designedClient, std::span<const DesignedPlace> controls);

}  // namespace konwpl
