#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

#include <functional>

class QTableView;

namespace db {
class Query;
}

// One column of a data-aware grid: the result field it shows, its title and designed width.
// Without `format` a value is shown the way the grid shows its field type: dates in the
// dd/mm/yyyy form of the screen, decimal amounts as money text, NULL as nothing.
struct DataColumn {
    QString field;
    QString title;
    int width = 64;
    std::function<QString(const QVariant&)> format;
};

// The rows of a query as a table model for a data-aware grid (a QTableView). The model reads
// the query's buffer directly; after the query is reopened or its rows change, refresh() shows
// the new rows. The query's current row and the view's current row follow each other.
class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    DataSource(db::Query& query, QVector<DataColumn> columns, QObject* parent = nullptr);

    db::Query& query() const { return m_query; }
    const QVector<DataColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Shows this source in `view` with the designed column widths, each no narrower than its
    // title (at the view's font, and again whenever that changes), and ties the view's current
    // row to the query's.
    void attach(QTableView* view);
    QTableView* view() const { return m_view; }

    // Rereads the query (after open, close, insert or post). Throws db::DbError naming a
    // column's field when the open result does not have it.
    void refresh();
    // Moves the view to the query's current row, e.g. after locate().
    void showCurrentRecord();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void widenColumnsToTitles();
    void viewRowChanged(const QModelIndex& current);
    QString displayText(int row, int column) const;

    db::Query& m_query;
    QVector<DataColumn> m_columns;
    QVector<int> m_resultColumns;   // result column of each grid column, -1 while closed
    QPointer<QTableView> m_view;
    // The view's title row, watched for font changes; held as a QObject because it is compared
    // while being destroyed, when it is no longer a header view.
    QPointer<QObject> m_titles;
};
