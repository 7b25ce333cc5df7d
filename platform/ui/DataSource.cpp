#include "DataSource.h"

#include "base/Dates.h"

#include <QEvent>
#include <QHeaderView>

#include "platform/data/Query.h"

#include <QItemSelectionModel>
#include <QLocale>
#include <QTableView>

DataSource::DataSource(db::Query& query, QVector<DataColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_query(query), m_columns(std::move(columns)),
      m_resultColumns(m_columns.size(), -1)
{
}

int DataSource::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_query.isOpen())
        return 0;
    return m_query.recordCount();
}

int DataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || m_resultColumns.value(index.column(), -1) < 0)
        return {};
    if (role == Qt::DisplayRole)
        return displayText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const db::FieldKind kind = m_query.fields().value(m_resultColumns[index.column()]).kind;
        const bool number = kind == db::FieldKind::Integer || kind == db::FieldKind::Decimal
            || kind == db::FieldKind::Float;
        return QVariant::fromValue(Qt::Alignment(
            (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

QString DataSource::displayText(int row, int column) const
{
    const QVariant value = m_query.valueAt(row, m_resultColumns[column]);
    if (m_columns[column].format)
        return m_columns[column].format(value);
    if (!value.isValid() || value.isNull())
        return {};
    switch (m_query.fields().value(m_resultColumns[column]).kind) {
    case db::FieldKind::Date:
        return DateToMyString(value.toDate());
    case db::FieldKind::Decimal:
        if (const auto amount = Money::fromDecimalText(value.toString()))
            return amount->toText();
        break;
    default:
        break;
    }
    return value.toString();
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.value(section).title;
    return QVariant();
}

void DataSource::attach(QTableView* view)
{
    m_view = view;
    view->setModel(this);
    // The chosen row is shown by the row itself; titles set in bold would outgrow their columns.
    view->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < m_columns.size(); ++c)
        view->setColumnWidth(c, m_columns[c].width);
    widenColumnsToTitles();
    if (m_titles)
        m_titles->removeEventFilter(this);
    m_titles = view->horizontalHeader();
    m_titles->installEventFilter(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewRowChanged(current); });
}

void DataSource::refresh()
{
    QString missing;
    beginResetModel();
    for (int c = 0; c < m_columns.size(); ++c) {
        m_resultColumns[c] = m_query.isOpen() ? m_query.fieldIndex(m_columns[c].field) : -1;
        if (m_query.isOpen() && m_resultColumns[c] < 0 && missing.isEmpty())
            missing = m_columns[c].field;
    }
    endResetModel();
    if (!missing.isEmpty())
        m_query.fieldByName(missing);   // throws, naming the field
    showCurrentRecord();
}

void DataSource::showCurrentRecord()
{
    if (!m_view || !m_query.isOpen())
        return;
    const int row = m_query.recNo();
    if (row >= rowCount())
        return;
    const int column = qMax(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(index(row, column));
}

void DataSource::viewRowChanged(const QModelIndex& current)
{
    if (current.isValid() && m_query.isOpen() && current.row() != m_query.recNo())
        m_query.setRecNo(current.row());
}

bool DataSource::eventFilter(QObject* watched, QEvent* event)
{
    // The title row is hidden and destroyed while its view is being destroyed, when the view is
    // no longer a QTableView and must not be reached through m_view. A font change comes only
    // while both live, and the title row is known without asking the view.
    if (event->type() == QEvent::FontChange && watched == m_titles)
        widenColumnsToTitles();
    return QAbstractTableModel::eventFilter(watched, event);
}

void DataSource::widenColumnsToTitles()
{
    // The widths were designed for a font the desktop may not have: its face, or the one the
    // user chose, can be wider.
    if (!m_view)
        return;
    const QHeaderView* titles = m_view->horizontalHeader();
    for (int c = 0; c < m_columns.size(); ++c)
        if (const int title = titles->sectionSizeHint(c); m_view->columnWidth(c) < title)
            m_view->setColumnWidth(c, title);
}
