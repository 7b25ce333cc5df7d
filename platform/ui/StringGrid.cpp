#include "StringGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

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
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    StringGrid* m_grid;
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
