#include "WindowParts.h"

#include "platform/ui/DataSource.h"
#include "platform/ui/LabeledEdit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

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
    password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return password;
}

QPushButton* detail::NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(geometry);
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
    label->lower();
    return label;
}
