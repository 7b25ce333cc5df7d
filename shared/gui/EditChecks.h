#pragma once

#include <QString>

class LabeledEdit;
class QTabWidget;
class QWidget;

// Edit-box forms of the value checks. Each runs its check on the box's text; on failure it
// brings `Sheet` to the front of `Page` (when a page control is given), shows why with
// Boodskap, naming the box by its label, puts the focus on the box and returns false.

bool ToetsText(LabeledEdit* edit, int RequiredLength, bool TestOnlynumbers, bool TestInvalids,
               bool TestDeadSpace, QTabWidget* Page = nullptr, QWidget* Sheet = nullptr);

bool ToetsGetal(LabeledEdit* Getal, bool AllowNul, bool AllowNegative, QTabWidget* Page = nullptr,
                QWidget* Sheet = nullptr);

// ToetsText first (its message, without switching pages), then the e-mail pattern.
bool ToetsEmail(LabeledEdit* edit, int RequiredLength, bool TestOnlynumbers, bool TestInvalids,
                bool TestDeadSpace, QTabWidget* Page = nullptr, QWidget* Sheet = nullptr);

// The e-mail pattern, letter case ignored, matched by the whole text: a text holding a line
// break is never an address.
bool IsEmailAddress(const QString& text);
