#pragma once

#include "platform/ui/LabeledEdit.h"
#include "shared/gui/RunHandler.h"

#include <QPushButton>

// Controls placed as the access dialogs are drawn.

// A labelled edit box at (x, y) in a group box, its caption 16 pixels above it.
inline LabeledEdit* placedEdit(QWidget* groupBox, const char* name, const QString& caption, int x, int y,
                               int width)
{
    auto* edit = new LabeledEdit(caption, groupBox);
    edit->setObjectName(QString::fromLatin1(name));
    edit->label()->move(x, y - 16);
    edit->setGeometry(x, y, width, edit->sizeHint().height());
    return edit;
}

// A password box: every character shows as "*", whatever mask the style would draw.
inline void showAsStars(QLineEdit* password)
{
    password->setEchoMode(QLineEdit::Password);
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

// A button of `form` whose click runs `handler` as every event handler runs. It never becomes
// the default by taking the focus: Enter presses only the default that window set-up chooses.
template<class Form>
QPushButton* placedButton(Form* form, const char* name, const QString& caption, const QRect& geometry,
                          void (Form::*handler)())
{
    auto* button = new QPushButton(caption, form);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, form, [form, handler] { RunHandler([form, handler] { (form->*handler)(); }); });
    return button;
}
