#pragma once

#include <QString>

// The folder of the running program's executable file, in the platform's own notation, ending
// in a separator when `MetSlash` is true and without one when false.
QString MainDir(bool MetSlash);
