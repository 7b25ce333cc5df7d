#include "StringGrid.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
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

// Paints a cell of the frozen part with whatever paints that cell in the grid, so an owner-drawn
// grid looks the same on both sides of the border.
class GridPainting : public QStyledItemDelegate {
public:
    explicit GridPainting(StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_grid->itemDelegateForIndex(index)->paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_grid->itemDelegateForIndex(index)->sizeHint(option, index);
    }

private:
    StringGrid* m_grid;
};

// The frozen columns: the grid's cells, selection and current cell seen through a view of their
// own. The keyboard stays with the grid, so a click here hands it the focus.
class FrozenColumns : public QTableView {
public:
    explicit FrozenColumns(StringGrid* grid) : QTableView(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("frozenColumns"));
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setEditTriggers(NoEditTriggers);
        verticalHeader()->hide();
        horizontalHeader()->setHighlightSections(false);
        setModel(grid->model());
        setSelectionModel(grid->selectionModel());
        setItemDelegate(new GridPainting(grid));

        connect(this, &QAbstractItemView::pressed, grid, &QAbstractItemView::pressed);
        connect(this, &QAbstractItemView::clicked, grid, &QAbstractItemView::clicked);
        connect(this, &QAbstractItemView::doubleClicked, grid, &QAbstractItemView::doubleClicked);
        connect(this, &QAbstractItemView::activated, grid, &QAbstractItemView::activated);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, grid->verticalScrollBar(), &QScrollBar::setValue);
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int col, int, int width) {
                    if (col < m_grid->frozenCols())
                        setColumnWidth(col, width);
                });
        // Hiding a column or row resizes its section to nothing: only real sizes cross over.
        connect(horizontalHeader(), &QHeaderView::sectionResized, grid, [this](int col, int, int width) {
            if (col < m_grid->frozenCols() && width > 0 && !isColumnHidden(col))
                m_grid->setColumnWidth(col, width);
        });
        connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int height) {
            if (height > 0)
                setRowHeight(row, height);
        });
    }

    // Takes over how the grid selects and how tall its rows are.
    void followGrid()
    {
        setSelectionBehavior(m_grid->selectionBehavior());
        setSelectionMode(m_grid->selectionMode());
        setShowGrid(m_grid->showGrid());
        setGridStyle(m_grid->gridStyle());
        setVerticalScrollMode(m_grid->verticalScrollMode());
        QHeaderView* rows = verticalHeader();
        const QHeaderView* gridRows = m_grid->verticalHeader();
        rows->setMinimumSectionSize(gridRows->minimumSectionSize());
        rows->setDefaultSectionSize(gridRows->defaultSectionSize());
        rows->setSectionResizeMode(gridRows->sectionResizeMode(0));
        for (int r = 0; r < gridRows->count(); ++r) {
            rows->resizeSection(r, gridRows->sectionSize(r));
            setRowHidden(r, m_grid->isRowHidden(r));
        }
        verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex pressed = indexAt(event->position().toPoint());
        if (pressed.isValid() && pressed.column() < m_grid->fixedCols()) {
            event->accept();
            return;
        }
        m_grid->setFocus(Qt::MouseFocusReason);
        QTableView::mousePressEvent(event);
    }

    // The grid's menu is the grid's, wherever on it the user asks for it.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QContextMenuEvent onGrid(event->reason(), m_grid->viewport()->mapFromGlobal(event->globalPos()),
                                 event->globalPos(), event->modifiers());
        QCoreApplication::sendEvent(m_grid->viewport(), &onGrid);
        event->setAccepted(onGrid.isAccepted());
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

StringGrid::~StringGrid()
{
    // The cells go after the grid: their last signals must not reach a grid half taken down.
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    delete m_frozenView;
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
        // A title written after the widths were set widens its column to show it whole.
        if (!horizontalHeader()->isHidden())
            setColumnWidth(col, qMax(colWidth(col), horizontalHeader()->sectionSizeHint(col)));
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

void StringGrid::setFrozenCols(int cols)
{
    m_frozenCols = qMax(0, cols);
    if (m_frozenCols == 0) {
        delete m_frozenView;
        m_frozenView = nullptr;
        return;
    }
    if (!m_frozenView) {
        auto* frozen = new FrozenColumns(this);
        m_frozenView = frozen;
        // Pixel by pixel, so the first scrolled column can come to rest right beside the
        // frozen ones instead of half under them.
        setHorizontalScrollMode(ScrollPerPixel);
        connect(model(), &QAbstractItemModel::columnsInserted, this, &StringGrid::showOnlyFrozenColumns);
        connect(model(), &QAbstractItemModel::columnsRemoved, this, &StringGrid::showOnlyFrozenColumns);
        connect(model(), &QAbstractItemModel::modelReset, this, &StringGrid::showOnlyFrozenColumns);
        connect(model(), &QAbstractItemModel::rowsInserted, frozen, &FrozenColumns::followGrid);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, &StringGrid::placeFrozenView);
        frozen->show();
    }
    showOnlyFrozenColumns();
}

void StringGrid::showOnlyFrozenColumns()
{
    auto* frozen = static_cast<FrozenColumns*>(m_frozenView.data());
    if (!frozen)
        return;
    frozen->followGrid();
    for (int c = 0; c < colCount(); ++c) {
        frozen->setColumnHidden(c, c >= m_frozenCols);
        if (c < m_frozenCols)
            frozen->setColumnWidth(c, columnWidth(c));
    }
    placeFrozenView();
}

int StringGrid::frozenWidth() const
{
    int width = 0;
    for (int c = 0; c < qMin(m_frozenCols, colCount()); ++c)
        width += columnWidth(c);
    return width;
}

void StringGrid::placeFrozenView()
{
    if (!m_frozenView)
        return;
    const QHeaderView* titles = horizontalHeader();
    const int titleHeight = titles->isHidden() ? 0 : titles->height();
    m_frozenView->horizontalHeader()->setVisible(!titles->isHidden());
    m_frozenView->horizontalHeader()->setFixedHeight(titleHeight);
    m_frozenView->setGeometry(viewport()->x(), viewport()->y() - titleHeight, frozenWidth(),
                              viewport()->height() + titleHeight);
    // Frozen columns that leave the others less than a third of the grid would hide what they
    // are meant to label: then the grid scrolls whole until it is wide enough again.
    m_frozenView->setHidden(frozenWidth() * 3 > viewport()->width() * 2);
}

bool StringGrid::frozenInView() const
{
    return m_frozenView && !m_frozenView->isHidden();
}

void StringGrid::setGridRowHidden(int row, bool hidden)
{
    if (row < fixedRows() || row >= rowCount())
        return;
    setRowHidden(row - fixedRows(), hidden);
    if (m_frozenView)
        m_frozenView->setRowHidden(row - fixedRows(), hidden);
}

void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!frozenInView() || !index.isValid()) {
        QTableWidget::scrollTo(index, hint);
        return;
    }
    QScrollBar* sideways = horizontalScrollBar();
    const int before = sideways->value();
    QTableWidget::scrollTo(index, hint);
    if (index.column() < m_frozenCols) {
        sideways->setValue(before);
        return;
    }
    const int left = visualRect(index).left();
    if (left < frozenWidth())
        sideways->setValue(sideways->value() + left - frozenWidth());
}

void StringGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    placeFrozenView();
}

void StringGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    placeFrozenView();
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
    if (auto* frozen = static_cast<FrozenColumns*>(m_frozenView.data()))
        frozen->followGrid();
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
