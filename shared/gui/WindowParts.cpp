/*
 * Builds named controls at fixed pixel positions. NewButton makes a button without a click
 * handler; the header's AddButton templates connect one, so DialogButton can stay local here.
 * AddPasswordEdit starts from AddLabeledEdit and changes only how the text is shown.
 */
#include "WindowParts.h"

#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace {

// Enter on a button that has the focus presses that button, as Space does. The buttons are not
// auto-default, so taking the focus never moves the dialog's default away from OK; without this,
// Enter on them would reach the dialog, which presses its default button instead.
class DialogButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Qt marks the numeric pad's Enter with KeypadModifier, so that bit is masked out; Enter
        // with Shift, Ctrl or Alt goes to QPushButton instead.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            click();
            // The event stays accepted, so it does not travel on to the dialog and press the
            // default button as well.
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

QFont DesignFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}


LabeledEdit* AddLabeledEdit(QWidget* parent, const char* name, const QString& caption, int left, int top,
                            int width)
{
    auto* edit = Named(new LabeledEdit(caption, parent), name);
    edit->label()->move(left, top - 16);
    edit->setGeometry(left, top, width, edit->sizeHint().height());
    return edit;
}

LabeledEdit* AddPasswordEdit(QWidget* parent, const char* name, const QString& caption, int left, int top,
                             int width)
{
    LabeledEdit* password = AddLabeledEdit(parent, name, caption, left, top, width);
    password->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*".
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return password;
}

QPushButton* detail::NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = Named(new DialogButton(caption, parent), name);
    button->setGeometry(geometry);
    // A QPushButton inside a QDialog starts out auto-default, so this has to be switched off
    // explicitly.
    button->setAutoDefault(false);
    return button;
}

QTableView* AddListGrid(QWidget* form, const char* name, const QRect& geometry, DataSource* source)
{
    auto* grid = Named(new QTableView(form), name);
    grid->setGeometry(geometry);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(18);
    source->attach(grid);
    return grid;
}

QLabel* AddEmptyListLabel(QWidget* form, const char* name, const QString& caption)
{
    auto* label = Named(new QLabel(caption, form), name);
    label->move(200, 44);
    // Puts the label beneath its existing siblings, so a grid made before it still covers it.
    label->lower();
    return label;
}
