#include "StringGrid.h"

#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <memory>

namespace {

// Cells of the fixed columns look like titles and open no editor.
class FixedColumnDelegate : public QStyledItemDelegate {
public:
    explicit FixedColumnDelegate(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (index.column() < m_grid->fixedCols()) {
            painter->fillRect(option.rect, option.palette.button());
            QStyleOptionViewItem plain = option;
            plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            QStyledItemDelegate::paint(painter, plain, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (index.column() < m_grid->fixedCols())
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Every change of the edited text reaches the cell at once, so the window can follow
        // it while the user is still typing.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int col = index.column();
            const int row = index.row() + m_grid->fixedRows();
            StringGrid* grid = m_grid;
            QObject::connect(line, &QLineEdit::textEdited, grid, [grid, col, row](const QString& text) {
                grid->setCell(col, row, text);
                emit grid->editTextChanged(col, row, text);
            });
            m_cellsOnEntry->insert(line, {col, row, index.data(Qt::EditRole).toString()});
            QObject::connect(line, &QObject::destroyed, grid,
                             [entries = m_cellsOnEntry](QObject* gone) { entries->remove(gone); });
        }
        return editor;
    }

    // Escape takes back what was typed since the editor opened on its cell, and the editor stays:
    // closing it would let a second Escape reach the window, and the next key replace the text.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            if (auto entry = m_cellsOnEntry->constFind(object); entry != m_cellsOnEntry->cend()) {
                auto* line = static_cast<QLineEdit*>(object);
                line->setText(entry->text);
                line->end(false);
                m_grid->setCell(entry->col, entry->row, entry->text);
                emit m_grid->editTextChanged(entry->col, entry->row, entry->text);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // Storing the edited text in its cell must not write it back into the editor: that would
    // move the text cursor to the end in the middle of typing.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && line->text() == index.data(Qt::EditRole).toString())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    // The cell each open editor was opened on, and the text the cell held then.
    struct CellOnEntry {
        int col;
        int row;
        QString text;
    };

    StringGrid* m_grid;
    std::shared_ptr<QHash<const QObject*, CellOnEntry>> m_cellsOnEntry =
        std::make_shared<QHash<const QObject*, CellOnEntry>>();
};

} // namespace

StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setItemDelegate(new FixedColumnDelegate(this));
}

QString StringGrid::cell(int col, int row) const
{
    if (row == 0) {
        const QTableWidgetItem* title = horizontalHeaderItem(col);
        return title ? title->text() : QString();
    }
    const QTableWidgetItem* it = item(row - fixedRows(), col);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int col, int row, const QString& text)
{
    if (col < 0 || col >= colCount() || row < 0 || row >= rowCount())
        return;
    if (row == 0) {
        if (QTableWidgetItem* title = horizontalHeaderItem(col))
            title->setText(text);
        else
            setHorizontalHeaderItem(col, new QTableWidgetItem(text));
        return;
    }
    if (QTableWidgetItem* it = item(row - fixedRows(), col))
        it->setText(text);
    else
        setItem(row - fixedRows(), col, new QTableWidgetItem(text));
}

void StringGrid::setRowCount(int rows)
{
    QTableWidget::setRowCount(qMax(0, rows - fixedRows()));
}

void StringGrid::setColCount(int cols)
{
    const int before = columnCount();
    setColumnCount(cols);
    // Without a title item the header would number the column instead of leaving it blank.
    for (int c = before; c < cols; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem());
}

void StringGrid::setFixedCols(int cols)
{
    m_fixedCols = cols;
    viewport()->update();
}

void StringGrid::setDefaultColWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
    for (int c = 0; c < colCount(); ++c)
        setColumnWidth(c, width);
}

void StringGrid::setDefaultRowHeight(int height)
{
    verticalHeader()->setMinimumSectionSize(qMin(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

int StringGrid::currentCellRow() const
{
    const int row = currentRow();
    return row < 0 ? -1 : row + fixedRows();
}

void StringGrid::moveToCell(int col, int row)
{
    setCurrentCell(row - fixedRows(), col);
}

void StringGrid::clearCells()
{
    clearContents();
}

QModelIndex StringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    if (!next.isValid() || next.column() >= m_fixedCols || m_fixedCols >= colCount())
        return next;
    return model()->index(next.row(), m_fixedCols);
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid() && pressed.column() < m_fixedCols) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}
