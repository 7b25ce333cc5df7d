#pragma once

class QWidget;

// Escape rejects a dialog: it closes, and whatever was typed into it is lost. That is what
// Cancel does, so a dialog with a Cancel button keeps it; in a dialog without one, only the
// close box abandons the input, and Escape closes nothing.
void EscapeClosesOnlyWithCancel(QWidget* dialog);

// A button captioned Cancel (any accelerator, any case) or one that rejects a button box.
bool HasCancelButton(const QWidget* dialog);
