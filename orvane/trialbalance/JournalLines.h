#pragma once

#include "JournalLinesStatements.h"

#include "base/Money.h"
#include "platform/data/Query.h"

#include <QAbstractTableModel>
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

// One journal line as the "Journal Lines" window lists it.
struct JournalLineRow {
    QString companyName;
    qint64 headerId = 0;
    qint64 number = 0;
    QDate date;
    QString description;
    qint64 lineId = 0;
    qint64 lineNr = 0;
    QString accountNumber;
    QString lineDescription;
    Money amount;
    Money balance;   // the running balance up to and including this line
};

// The lines of one trial balance cell, read a page at a time as the view asks for more: a big
// cell shows its first rows at once and holds only what was scrolled through. Each page starts
// after the last line read, and its running balance goes on from that line's.
class JournalLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CompanyName, Number, Date, Description, LineNr, AccountNumber, LineDescription, Amount, Balance,
                  ColumnCount };

    // Reads the first page.
    JournalLinesModel(db::Connection& connection, const TBCell& cell, int pageSize = 200, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    const JournalLineRow& line(int row) const { return m_rows.at(row); }
    int pagesRead() const { return m_pages; }

private:
    db::Query m_query;
    TBCell m_cell;
    int m_pageSize;
    QList<JournalLineRow> m_rows;
    bool m_atEnd = false;
    int m_pages = 0;
};

// "Journal Lines": every journal line that makes up one amount of the trial balance, in date and
// entry number order, with a running balance; its foot shows the lines' sum beside the amount.
// Enter or a double-click on a line shows its journal entry. "Close" (or Escape) closes it.
class TfrmJournalLines : public QDialog {
    Q_OBJECT
public:
    // `what` names the cell for the user; `cellAmount` is the amount the trial balance shows.
    TfrmJournalLines(const TBCell& cell, const QString& what, const QString& cellAmount, QWidget* parent = nullptr);
    ~TfrmJournalLines() override;

    QLabel* lblCell = nullptr;
    QTableView* dbgJournalLines = nullptr;
    QLabel* lblLinesTotal = nullptr;
    QLabel* lblCellAmount = nullptr;
    // Shown only when the lines' sum differs from the trial balance's amount.
    QLabel* lblLinesDiffer = nullptr;
    QPushButton* btnClose = nullptr;
    JournalLinesModel* model = nullptr;

    void dbgJournalLinesDblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    Money ShowLinesTotal();   // shows the sum of the cell's lines on the server, and returns it

    TBCell m_cell;
};
