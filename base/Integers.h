#pragma once

#include <QStringView>

#include <optional>

// A signed 32-bit whole number written as an optional sign and decimal digits, nothing else.
std::optional<qint32> TextToInt32(QStringView text);
