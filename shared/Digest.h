#pragma once

#include "Settings.h"

#include <QString>

// The lower-case hexadecimal MD5 of `texto`, taken one byte per UTF-16 code unit: a unit
// above 127 counts as "?". Stored password digests were made this way, so it must not change.
QString MD5(const QString& texto);

// The digest stored for a password: six MD5 steps over the password and the three peppers
// built from `cores`.
QString wp_hash_password(const QString& password, const PepperCores& cores);
