#pragma once

#include <QObject>
#include <QVariant>

// The integer every control carries for the window's own use, 0 unless the window sets it.
// Window set-up keeps the designed contents of a control whose tag is not 0.
inline int tagOf(const QObject* control)
{
    return control->property("tag").toInt();
}

inline void setTag(QObject* control, int tag)
{
    control->setProperty("tag", tag);
}
