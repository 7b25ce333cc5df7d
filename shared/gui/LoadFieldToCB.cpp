#include "LoadFieldToCB.h"

#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"

#include <QSignalBlocker>

void LoadFieldToCB(QComboBox* Combobox, db::Query& Table, const QString& IDField,
                   const QString& TextField, bool AddAll)
{
    const QSignalBlocker blocker(Combobox);
    const int remembered = comboId(Combobox);
    Combobox->clear();
    if (Table.recordCount() == 0)
        return;
    if (AddAll && Table.recordCount() > 1)
        Combobox->addItem(QStringLiteral("All"), 0);
    for (Table.first(); !Table.eof(); Table.next()) {
        Combobox->addItem(Table.fieldByName(TextField).asString(),
                          int(Table.fieldByName(IDField).asInteger()));
    }
    // Adding to an empty list chooses its first entry; only the remembered row may be chosen.
    selectComboId(Combobox, remembered == 0 ? NoComboId : remembered);
}
