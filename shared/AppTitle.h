#pragma once

#include <QString>

// The application title: the caption of every message box and the name of the layout folder.
inline const QString AppTitle = QStringLiteral("Orvane Accounting");
