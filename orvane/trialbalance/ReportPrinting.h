#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QPagedPaintDevice;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

// A report as it leaves the program on paper or as a PDF: a table with what every page says
// about it in its head.
struct PrintedReport {
    QString name;          // "Trial Balance", "Balance Sheet", ...
    QString company;       // the filter bar's company, or "All"
    QString period;        // the year and period it is for
    QString user;          // who made it
    QDateTime made;
    QStringList notes;     // lines under the head of the first page (a journal entry's details)
    QStringList titles;    // the columns' titles
    QVector<bool> amounts; // per column: an amount, right-aligned and never narrowed
    int rowTitleColumns = 0;   // the first columns, which name a row on every page across
    QList<QStringList> rows;
    QVector<bool> strong;  // per row: printed in bold (the chart's headings and the totals)
};

// "Page 3 of 7".
QString PageOfPages(int page, int pages);

// Lays the report out on the device's pages and paints it; returns the number of pages. Every
// page has the report's name, the company, the period, the user, the time it was made and
// "Page x of y" in its head.
int PaintReport(const PrintedReport& report, QPrinter& printer);

// Writes the report as a PDF file; false when the file cannot be written.
bool WriteReportPdf(const PrintedReport& report, const QString& path);

// The print preview of a report, with "Print..." for a printer and "Save as PDF..." for a file.
class TfrmPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintPreview(PrintedReport report, QWidget* parent = nullptr);
    ~TfrmPrintPreview() override;

    QPrintPreviewWidget* ppvReport = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnSaveAsPdf = nullptr;
    QPushButton* btnClose = nullptr;

    const PrintedReport& report() const { return m_report; }
    int pageCount() const;
    void btnPrintClick();
    void btnSaveAsPdfClick();

private:
    PrintedReport m_report;
    QPrinter* m_printer = nullptr;
};

// Shows the report in its print preview.
void PreviewReport(const PrintedReport& report, QWidget* parent);
