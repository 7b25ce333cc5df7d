#pragma once

#include <QComboBox>

// Drop-down lists whose entries carry an integer id in their item data (addItem(text, id)).
// "No selection" is index -1 and reads as the id -1, which no row carries (0 is "All").

inline constexpr int NoComboId = -1;

int comboId(const QComboBox* combo);
// Selects the first entry carrying `id`, or none when no entry carries it. A programmatic
// choice is not a change by the user, so no signal is emitted. True when an entry was found.
bool selectComboId(QComboBox* combo, int id);
