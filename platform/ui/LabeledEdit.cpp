/*
 * Keeps a caption label in step with its edit box, passing on visibility and enabled state through
 * a guarded pointer that turns null if the label is destroyed first.
 */
#include "LabeledEdit.h"

#include <QEvent>

LabeledEdit::LabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), m_label(new QLabel(caption, parent))
{
    m_label->setBuddy(this);
}

LabeledEdit::~LabeledEdit()
{
    // A label that never joined a window has no owner but its box.
    if (m_label && !m_label->parent())
        delete m_label;
}

QString LabeledEdit::labelText() const
{
    return m_label ? m_label->text() : QString();
}

void LabeledEdit::setLabelText(const QString& caption)
{
    if (m_label)
        m_label->setText(caption);
}

void LabeledEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    if (m_label)
        m_label->setVisible(visible);
}

void LabeledEdit::changeEvent(QEvent* event)
{
    // Qt sends this event after the change, so isEnabled() already gives the new state.
    if (event->type() == QEvent::EnabledChange && m_label)
        m_label->setEnabled(isEnabled());
    QLineEdit::changeEvent(event);
}
