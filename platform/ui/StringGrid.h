#pragma once

#include <QPointer>
#include <QTableWidget>

// A grid of text cells addressed as (column, row), with row 0 as the title row.
//
// Row 0 is the horizontal header: cell(c, 0) is the title of column c. Rows 1 and up are the
// rows of the table, so grid row r is table row r - 1. rowCount() and setRowCount() count the
// title row, which hides QTableWidget's own pair of the same names; call those through
// QTableWidget only when the table's own numbering is meant. The first fixedCols() columns are
// drawn like titles and are never edited. Escape in a cell's editor puts back the text the cell
// held when the editor opened on it, and the editor stays open.
//
// The first frozenCols() columns may be kept in view while the others scroll sideways: a second
// view over the same cells, laid over the grid's left part, shows them; it shares the grid's
// rows, vertical scrolling, selection, current cell, painting and column widths, and its clicks
// reach the grid's own signals. Its cells are shown, never edited in place.
class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    QString cell(int col, int row) const;
    // A title (row 0) wider than its column widens the column.
    void setCell(int col, int row, const QString& text);

    int rowCount() const { return QTableWidget::rowCount() + fixedRows(); }
    void setRowCount(int rows);
    int colCount() const { return columnCount(); }
    void setColCount(int cols);
    // The title row is the only fixed row.
    int fixedRows() const { return 1; }
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

    // 0: nothing is frozen and the grid scrolls whole.
    int frozenCols() const { return m_frozenCols; }
    void setFrozenCols(int cols);
    // The view that shows the frozen columns; null while nothing is frozen. It stays hidden
    // while the frozen columns would take more than two thirds of the grid's width.
    QTableView* frozenView() const { return m_frozenView; }
    bool frozenInView() const;

    // Hides or shows a row (grid numbering) in both parts of the grid; the row keeps its cells.
    void setGridRowHidden(int row, bool hidden);
    bool isGridRowHidden(int row) const { return row >= fixedRows() && isRowHidden(row - fixedRows()); }

    int colWidth(int col) const { return columnWidth(col); }
    void setColWidth(int col, int width) { setColumnWidth(col, width); }
    void setDefaultColWidth(int width);
    void setDefaultRowHeight(int height);

    // The current cell in grid numbering; -1 when there is none.
    int currentCellCol() const { return currentColumn(); }
    int currentCellRow() const;
    void moveToCell(int col, int row);

    // Empties every cell below the title row, keeping the counts.
    void clearCells();

signals:
    // The text of the cell being edited has changed: a keystroke, a paste, a cut, an undo, an
    // Escape.
    // The cell already holds `text` when this is sent.
    void editTextChanged(int col, int row, const QString& text);

protected:
    // The fixed columns are titles: the keyboard and the mouse never make one of their cells
    // the current cell.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A cell right of the frozen columns is brought into view beside them, not under them; a
    // frozen cell is always in view sideways.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFrozenView();
    void showOnlyFrozenColumns();
    int frozenWidth() const;

    int m_fixedCols = 0;
    int m_frozenCols = 0;
    QPointer<QTableView> m_frozenView;
};
