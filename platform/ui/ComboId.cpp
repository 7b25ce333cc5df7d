/*
 * Translates between a combo box's current entry and its integer item data.
 */
#include "ComboId.h"

#include <QSignalBlocker>

int comboId(const QComboBox* combo)
{
    const int index = combo->currentIndex();
    return index < 0 ? NoComboId : combo->itemData(index).toInt();
}

bool selectComboId(QComboBox* combo, int id)
{
    const QSignalBlocker blocker(combo);
    const int index = combo->findData(id);
    // findData returns -1 for an unknown id, which clears the selection.
    combo->setCurrentIndex(index);
    return index >= 0;
}
