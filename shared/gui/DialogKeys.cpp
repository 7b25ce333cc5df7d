#include "DialogKeys.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Sees Escape once the focused control has let it pass up to the dialog, just before the
// dialog would reject. Asked at each press, so a Cancel button added later counts.
class EscapeGuard : public QObject {
public:
    explicit EscapeGuard(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Cancel) || HasCancelButton(m_dialog))
            return false;
        key->accept();
        return true;
    }

private:
    QWidget* m_dialog;
};

} // namespace

bool HasCancelButton(const QWidget* dialog)
{
    const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
            box && box->buttonRole(button) == QDialogButtonBox::RejectRole)
            return true;
        QString caption = button->text();
        caption.remove(u'&');
        if (caption.compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0
            || caption.compare(QLatin1String("Close"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void EscapeClosesOnlyWithCancel(QWidget* dialog)
{
    dialog->installEventFilter(new EscapeGuard(dialog));
}
