/*
 * Turns standard exceptions that escape event handlers into error messages.
 */
#include "RunHandler.h"

#include "Boodskap.h"
#include "platform/data/DbError.h"

#include <exception>

void ShowError(const QString& text)
{
    Boodskap(text);
}

void RunHandler(const std::function<void()>& handler)
{
    try {
        // An empty handler throws std::bad_function_call, which is shown too.
        handler();
    } catch (const db::DbError& e) {
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}
