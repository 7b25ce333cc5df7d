#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

// A single-line edit box that carries its own caption label. The label is a sibling widget (the
// window lays it out beside or above the box) whose buddy is the box; messages about the box
// name it by the label's text.
class LabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LabeledEdit(const QString& caption = QString(), QWidget* parent = nullptr);
    ~LabeledEdit() override;

    QLabel* label() const { return m_label; }
    QString labelText() const;
    void setLabelText(const QString& caption);

    // The label shows and hides with its box.
    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QPointer<QLabel> m_label;
};
