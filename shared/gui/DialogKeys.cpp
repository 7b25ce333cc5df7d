#include "DialogKeys.h"

#include "Boodskap.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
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

// Sees the close box's close event; a dialog's own accept() closes without one.
class DiscardGuard : public QObject {
public:
    DiscardGuard(QWidget* dialog, QString question, std::function<bool()> typedSomething)
        : QObject(dialog), m_dialog(dialog), m_question(std::move(question)), m_typedSomething(std::move(typedSomething))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || event->type() != QEvent::Close || !m_dialog->isVisible() || !m_typedSomething())
            return false;
        // A dialog closing by its own OK has set its result first; on some Qt versions that
        // close sends a close event too.
        if (auto* dialog = qobject_cast<QDialog*>(m_dialog); dialog && dialog->result() == QDialog::Accepted)
            return false;
        if (BoodskapYesNo(m_question))
            return false;
        event->ignore();
        return true;
    }

private:
    QWidget* m_dialog;
    QString m_question;
    std::function<bool()> m_typedSomething;
};

// What the user can change in a dialog, one text per control, in the order they were made.
QStringList InputOf(const QWidget* dialog)
{
    QStringList input;
    for (const QWidget* control : dialog->findChildren<QWidget*>()) {
        // The edit boxes inside a spin box, a list or a grid's cell are read through their owner.
        const QWidget* owner = control->parentWidget();
        if (owner && (owner->inherits("QAbstractSpinBox") || owner->inherits("QComboBox")
                      || qobject_cast<const QAbstractItemView*>(owner->parentWidget())))
            continue;
        if (const auto* edit = qobject_cast<const QLineEdit*>(control))
            input << edit->text();
        else if (const auto* grid = qobject_cast<const QTableWidget*>(control)) {
            for (int row = 0; row < grid->rowCount(); ++row)
                for (int col = 0; col < grid->columnCount(); ++col)
                    input << (grid->item(row, col) ? grid->item(row, col)->text() : QString());
        }
        else if (const auto* list = qobject_cast<const QComboBox*>(control))
            input << QString::number(list->currentIndex()) + list->currentText();
        else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
            input << spin->text();
        else if (const auto* check = qobject_cast<const QCheckBox*>(control))
            input << QString::number(check->checkState());
    }
    return input;
}

// Keeps what the dialog's controls held when it was first shown, after its caller filled them.
class ShownInput : public QObject {
public:
    explicit ShownInput(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && !m_taken) {
            m_input = InputOf(m_dialog);
            m_taken = true;
        }
        return false;
    }

    bool changed() const { return m_taken && InputOf(m_dialog) != m_input; }

private:
    QWidget* m_dialog;
    QStringList m_input;
    bool m_taken = false;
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

void AskBeforeDiscarding(QWidget* dialog, const QString& question, std::function<bool()> typedSomething)
{
    dialog->installEventFilter(new DiscardGuard(dialog, question, std::move(typedSomething)));
}

void AskBeforeDiscardingChanges(QWidget* dialog)
{
    auto* shown = new ShownInput(dialog);
    dialog->installEventFilter(shown);
    AskBeforeDiscarding(dialog, QStringLiteral("Discard your changes?"), [shown] { return shown->changed(); });
}
