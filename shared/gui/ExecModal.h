#pragma once

#include <functional>

class QDialog;

// Shows `dialog` modally, its texts kept whole (KeepTextWhole), and returns its result. Every
// window opens its dialogs through here, so a test can take over: while a hook is installed,
// the dialog is shown (not modally) and handed to the hook, which fills and clicks it and
// returns the result.
int ExecModal(QDialog& dialog);

using ModalHook = std::function<int(QDialog& dialog)>;
// An empty function restores exec().
void setModalHook(ModalHook hook);
