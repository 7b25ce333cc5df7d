#pragma once

#include <QString>

#include <functional>

// Shows `BoodskapS` in a message box captioned with the application title, without an icon:
// with OK only, or with OK and Cancel when `Vraag` is true. True when the user chose OK;
// a box with OK only always gives true.
bool Boodskap(const QString& BoodskapS, bool Vraag = false);

// Asks `question` with Yes and No, No the default, so Enter pressed in haste answers No. True
// when the user chose Yes. Tests answer it as any question.
bool BoodskapYesNo(const QString& question);

// Answers in place of the message box while installed (tests); an empty function restores the
// real box. The responder gets the caption, the text as passed, and whether it is a question.
using MessageResponder =
    std::function<bool(const QString& caption, const QString& text, bool question)>;
void setMessageResponder(MessageResponder responder);
