#pragma once

#include <QString>

#include <functional>

// Runs an event handler of a window. An error that escapes it (a failing query, a file error)
// is shown in the default error box with the error's own text, and the program goes on with
// the state the handler had reached.
void RunHandler(const std::function<void()>& handler);

// The default error box.
void ShowError(const QString& text);
