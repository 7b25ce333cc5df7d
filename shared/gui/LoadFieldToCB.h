#pragma once

#include <QString>

class QComboBox;

namespace db {
class Query;
}

// Refills `Combobox` from the rows of `Table`: the `TextField` column as the text, the
// `IDField` column as the id, after an "All" entry with id 0 when `AddAll` is true and there is
// more than one row. The entry chosen before is chosen again by its id when it is still there
// ("All" is not); otherwise nothing is chosen. The combo box raises no change signal. `Table`
// is left past its last row; its errors (a missing column) reach the caller.
void LoadFieldToCB(QComboBox* Combobox, db::Query& Table, const QString& IDField,
                   const QString& TextField, bool AddAll);
