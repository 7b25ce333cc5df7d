#include "ExecModal.h"

#include "FitToText.h"

#include <QDialog>

namespace {

ModalHook& modalHook()
{
    static ModalHook installed;
    return installed;
}

} // namespace

void setModalHook(ModalHook hook)
{
    modalHook() = std::move(hook);
}

int ExecModal(QDialog& dialog)
{
    KeepTextWhole(&dialog);
    if (!modalHook())
        return dialog.exec();
    // A hook may install the next one for a nested dialog; the running one must stay alive.
    const ModalHook hook = modalHook();
    dialog.show();
    const int result = hook(dialog);
    dialog.hide();
    return result;
}
