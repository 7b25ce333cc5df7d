#pragma once

#include "shared/gui/RunHandler.h"

#include <QFont>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>

class DataSource;
class LabeledEdit;
class QLabel;
class QTableView;
class QWidget;

// Controls made and placed the way the windows draw them. Each gets its design name as its
// object name, which is how tests and layout files find it.

// The font every window is drawn for (Tahoma, 8 point; the desktop's nearest face where Tahoma
// is missing). The program sets it for the whole application, so dialogs share it.
QFont DesignFont();

// Gives a control its design name, the object name tests and layout files find it by.
template<class T>
T* Named(T* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Runs `handler` on every `signal` of `sender` the way the windows run their event handlers.
template<class Sender, class Signal>
void OnEvent(Sender* sender, Signal signal, QObject* context, std::function<void()> handler)
{
    QObject::connect(sender, signal, context, [handler] { RunHandler(handler); });
}

// A labelled edit box at (left, top) inside `parent`, its caption 16 pixels above it.
LabeledEdit* AddLabeledEdit(QWidget* parent, const char* name, const QString& caption, int left, int top,
                            int width);

// The same box for a password: every character shows as "*", whatever mask the style would draw.
LabeledEdit* AddPasswordEdit(QWidget* parent, const char* name, const QString& caption, int left, int top,
                             int width);

namespace detail {
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
}

// A button inside `parent` whose click runs `form`'s `handler` as every event handler runs. It
// never becomes the default by taking the focus, so the default stays the one window set-up
// chooses (OK): Enter in an edit box presses that default, Enter on this button while it has
// the focus presses this button.
template<class Form>
QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                       Form* form, void (Form::*handler)())
{
    QPushButton* button = detail::NewButton(parent, name, caption, geometry);
    OnEvent(button, &QPushButton::clicked, form, [form, handler] { (form->*handler)(); });
    return button;
}

// The same button placed on the form itself.
template<class Form>
QPushButton* AddButton(Form* form, const char* name, const QString& caption, const QRect& geometry,
                       void (Form::*handler)())
{
    return AddButton(form, name, caption, geometry, form, handler);
}

// A read-only list grid on `source`, selecting whole rows, with titles and a row indicator.
QTableView* AddListGrid(QWidget* form, const char* name, const QRect& geometry, DataSource* source);

// The label behind a list grid, seen while the grid is hidden because the list is empty.
QLabel* AddEmptyListLabel(QWidget* form, const char* name, const QString& caption);
