#pragma once

class QWidget;

// Escape rejects a dialog: it closes, and whatever was typed into it is lost. That is what
// Cancel does, so a dialog with a Cancel button keeps it, as does a window that only shows
// what is stored and has a Close button; in a dialog without either, only the close box
// abandons the input, and Escape closes nothing.
void EscapeClosesOnlyWithCancel(QWidget* dialog);

// A button captioned Cancel or Close (any accelerator, any case) or one that rejects a button box.
bool HasCancelButton(const QWidget* dialog);
