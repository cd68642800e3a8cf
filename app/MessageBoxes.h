// The program's modal message boxes: the questions and messages of the conversion jobs, and the
// general error handler that every error leaving a batch or a folder refresh reaches.
#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>

#include "convert/JobInterfaces.h"

class QWidget;

namespace konwpl {

// Shows a modal box over every window of the program and returns the button pressed: Ok, Yes or
// No. `text` breaks its lines with '\n' and is shown as plain text. A Yes/No box has no third
// way out: Escape and its close box do nothing; `byDefault` (No for every question of the
// conversion jobs) is its default and has the focus, so that Enter and Space answer it. While
// the box is open a wait cursor gives way to the arrow.
QMessageBox::StandardButton ShowModalBox(QWidget* parent, const QString& caption,
                                         const QString& text, QMessageBox::Icon icon,
                                         DialogButtons buttons,
                                         DialogAnswer byDefault = DialogAnswer::No);

// The program's title: the executable's file name without its extension, the first letter as it
// stands and the others in small letters ("KONWPL.EXE" gives "Konwpl").
QString ProgramTitle(const QString& executablePath);
QString ProgramTitle();  // of the running program

// An error's message as the error box shows it: with a full stop added, unless the message is
// empty or already ends in '.' or in a character whose code is below it ('!', ')', '"', a
// blank...).
QString WithFullStop(const QString& message);

// The general error handler: the message with its full stop in a modal box with the stop icon
// and OK, under the program's title. The program then waits for the user's next action.
void ShowException(QWidget* parent, const QString& message);

// The message of an error that ends a batch or a preview, as the general error handler shows
// it: a failure of the file system in Polish, made of its parts (the user's file, the step and
// the cause), as konwpl-cli words it too.
QString ErrorMessage(const std::exception& error);

}  // namespace konwpl
