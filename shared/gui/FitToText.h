#pragma once

class QWidget;

// The windows are drawn at designed coordinates for the design font, which the desktop may not
// have: its nearest face, or a larger one, takes more room. Qt sizes a control only when a
// layout manages it, so a label or check box placed by its coordinates keeps whatever size it
// was given (100 by 30 pixels when none) and cuts its text off, and the box or window around it
// cuts off whatever sticks out.

// Makes every text of `window` whole, once. Labels and check boxes outside a layout take the
// size of their text, a word-wrapped label grows downwards; buttons, edit boxes and lists grow
// when their text no longer fits. What stood to the right of or below a control that grew
// moves along, keeping its distance, and every box, panel and the window itself grows to hold
// what it contains: a dialog of fixed size takes the new size and stays centred where it was,
// a container inside a layout asks that layout for the height it needs. Nothing ever shrinks,
// except a label or check box to its own text.
void FitToText(QWidget* window);

// Fits `window` now, whenever it is shown, and whenever a text in it changes while it is shown.
// Calling it again for the same window changes nothing.
void KeepTextWhole(QWidget* window);
