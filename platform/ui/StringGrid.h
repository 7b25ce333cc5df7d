#pragma once

#include <QTableWidget>

// A grid of text cells addressed as (column, row), with row 0 as the title row.
//
// Row 0 is the horizontal header: cell(c, 0) is the title of column c. Rows 1 and up are the
// rows of the table, so grid row r is table row r - 1. rowCount() and setRowCount() count the
// title row, which hides QTableWidget's own pair of the same names; call those through
// QTableWidget only when the table's own numbering is meant. The first fixedCols() columns are
// drawn like titles and are never edited. Escape in a cell's editor puts back the text the cell
// held when the editor opened on it, and the editor stays open.
class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    int rowCount() const { return QTableWidget::rowCount() + fixedRows(); }
    void setRowCount(int rows);
    int colCount() const { return columnCount(); }
    void setColCount(int cols);
    // The title row is the only fixed row.
    int fixedRows() const { return 1; }
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);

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

private:
    int m_fixedCols = 0;
};
