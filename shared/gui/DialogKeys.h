#pragma once

#include <QString>

#include <functional>

class QWidget;

// Escape rejects a dialog: it closes, and whatever was typed into it is lost. That is what
// Cancel does, so a dialog with a Cancel button keeps it, as does a window that only shows
// what is stored and has a Close button; in a dialog without either, only the close box
// abandons the input, and Escape closes nothing.
void EscapeClosesOnlyWithCancel(QWidget* dialog);

// A button captioned Cancel or Close (any accelerator, any case) or one that rejects a button box.
bool HasCancelButton(const QWidget* dialog);

// The close box asks `question` (Yes / No, No the default) before it closes a dialog whose
// typing would be lost, as `typedSomething` tells; No keeps the dialog open with everything in
// it. A dialog closing by its own OK is not asked.
void AskBeforeDiscarding(QWidget* dialog, const QString& question, std::function<bool()> typedSomething);

// The same for a dialog whose edit boxes, lists, date boxes and check boxes may have been
// changed since it was shown: asks "Discard your changes?" when any of them differs.
void AskBeforeDiscardingChanges(QWidget* dialog);
