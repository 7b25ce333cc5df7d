// Every report on paper and as a PDF: laid out by ReportLayout, painted here with the same head
// on every page.

#include "ReportPrinting.h"

#include "ReportLayout.h"
#include "shared/gui/Boodskap.h"
#include "shared/gui/ExecModal.h"
#include "shared/gui/WindowParts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The size is in points, so its size in pixels depends on the device. Text must be measured with
// metrics made for the same printer it is painted on.
QFont ReportFont(bool bold = false, qreal points = 8)
{
    QFont font = DesignFont();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Every column's natural width: its title and its widest cell, with room either side.
QVector<int> NaturalWidths(const PrintedReport& report, const QFontMetrics& plain, const QFontMetrics& bold)
{
    // Two spaces in all, one for each side, which is the margin drawRow leaves around a cell.
    const int pad = plain.horizontalAdvance(QStringLiteral("  "));
    QVector<int> widths(report.titles.size());
    for (int c = 0; c < report.titles.size(); ++c)
        widths[c] = bold.horizontalAdvance(report.titles[c]) + pad;
    for (int r = 0; r < report.rows.size(); ++r) {
        // Rows past the end of the strong list count as plain, so a report may leave that list
        // empty.
        const QFontMetrics& fm = report.strong.value(r) ? bold : plain;
        // Cells beyond the last title are ignored.
        for (int c = 0; c < report.rows[r].size() && c < widths.size(); ++c)
            widths[c] = qMax(widths[c], fm.horizontalAdvance(report.rows[r][c]) + pad);
    }
    return widths;
}

// The columns that may give up width: descriptions. Amounts never, nor a column of numbers
// (object, cost centre and account numbers), which an ellipsis would make into another number.
QVector<bool> Narrowable(const PrintedReport& report)
{
    // An empty text matches too, so blank cells do not stop a column from counting as numbers:
    // "10.4000" and "" match, "JE 12" does not. In a report without rows no column can be
    // narrowed.
    static const QRegularExpression number(QStringLiteral("^[-+0-9.,]*$"));
    QVector<bool> narrowable(report.titles.size());
    for (int c = 0; c < narrowable.size(); ++c) {
        bool numbers = true;
        for (const QStringList& row : report.rows)
            numbers = numbers && number.match(row.value(c).trimmed()).hasMatch();
        narrowable[c] = !report.amounts.value(c) && !numbers;
    }
    return narrowable;
}

// A wide report goes across the page the long way: fewer pages across, and numbers whole.
void ChooseOrientation(const PrintedReport& report, QPrinter& printer)
{
    // Portrait is set first so that the width below is measured on an upright page, whatever the
    // printer had before. The paper size must already be set.
    printer.setPageOrientation(QPageLayout::Portrait);
    const QRect portrait = printer.pageLayout().paintRectPixels(printer.resolution());
    const QVector<int> widths = NaturalWidths(report, QFontMetrics(ReportFont(), &printer),
                                              QFontMetrics(ReportFont(true), &printer));
    qint64 total = 0;
    for (int w : widths)
        total += w;
    // The natural widths are compared, before any narrowing, so the page is turned before a
    // description is shortened.
    if (total > portrait.width())
        printer.setPageOrientation(QPageLayout::Landscape);
}

} // namespace

QString PageOfPages(int page, int pages)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pages);
}

// Lays the report out for the page and resolution of the given printer, then paints it, so
// preview, paper and PDF may break pages differently. Returns the number of pages, or 0 if
// painting could not start.
int PaintReport(const PrintedReport& report, QPrinter& printer)
{
    const QFont plain = ReportFont();
    const QFont bold = ReportFont(true);
    const QFont heading = ReportFont(true, 12);
    const QFontMetrics plainMetrics(plain, &printer);
    const QFontMetrics boldMetrics(bold, &printer);
    const QFontMetrics headingMetrics(heading, &printer);

    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int width = page.width();
    // A quarter of the text height is added as space between lines: a height of 100 gives lines of
    // 125.
    const int line = plainMetrics.height() + plainMetrics.height() / 4;
    const int pad = plainMetrics.horizontalAdvance(QLatin1Char(' '));

    // The head: name and page number, company and period, user and time, a rule.
    const int headHeight = headingMetrics.height() + 2 * line + line / 2;
    // Must agree with what the notes loop below adds to y, just as headHeight must cover the steps
    // of the head. Otherwise the last rows run off the page.
    const int notesHeight = int(report.notes.size()) * line + (report.notes.isEmpty() ? 0 : line / 2);
    const int tableTop = headHeight + line;   // the column titles take one line
    // Whole rows only. With a page height of 1000, the table top at 200, notes of 90 and lines of
    // 50, the first page takes 14 rows and the others 16. PlanRows raises a result below 1 to 1.
    const int firstRows = (page.height() - tableTop - notesHeight) / line;
    const int otherRows = (page.height() - tableTop) / line;

    // Descriptions shrink to about six average characters at the least.
    const ColumnPlan columns = PlanColumns(NaturalWidths(report, plainMetrics, boldMetrics), Narrowable(report),
                                           report.rowTitleColumns, width, 6 * plainMetrics.averageCharWidth());
    const QList<PagePlan> pages =
        PlanPages(PlanRows(int(report.rows.size()), firstRows, otherRows), int(columns.groups.size()));

    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const QString made = report.made.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    for (int p = 0; p < pages.size(); ++p) {
        // The printer starts on its first page by itself, so a new one is asked for only between
        // pages.
        if (p > 0)
            printer.newPage();
        int y = 0;
        painter.setFont(heading);
        painter.drawText(QRect(0, y, width, headingMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, report.name);
        painter.setFont(plain);
        painter.drawText(QRect(0, y, width, headingMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                         PageOfPages(p + 1, int(pages.size())));
        y += headingMetrics.height();
        painter.drawText(QRect(0, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Company: ") + report.company);
        painter.drawText(QRect(0, y, width, line), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("User: ") + report.user);
        y += line;
        painter.drawText(QRect(0, y, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Period: ") + report.period);
        painter.drawText(QRect(0, y, width, line), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Made: ") + made);
        y += line + line / 4;
        painter.drawLine(0, y, width, y);
        y += line / 4;
        // Only the very first page has the notes. The pages across beside it carry the same rows,
        // so they simply end higher up.
        if (p == 0 && !report.notes.isEmpty()) {
            for (const QString& note : report.notes) {
                painter.drawText(QRect(0, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, note);
                y += line;
            }
            y += line / 2;
        }

        const QList<int>& group = columns.groups[pages[p].group];
        // Draws one row of this page's column group and moves y down a line. The caller must first
        // set the painter's font to the one `fm` measures, or the shortening would not fit the
        // text drawn.
        auto drawRow = [&](const QStringList& cells, const QFontMetrics& fm) {
            int x = 0;
            for (int c : group) {
                const int w = columns.widths[c];
                const QRect cell(x + pad, y, w - 2 * pad, line);
                const bool amount = report.amounts.value(c);
                // Only descriptions and other texts are cut with an ellipsis. An amount is drawn
                // whole, since a shortened one would read as another number.
                const QString text = amount ? cells.value(c) : fm.elidedText(cells.value(c), Qt::ElideRight, cell.width());
                painter.drawText(cell, (amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
                x += w;
            }
            y += line;
        };
        painter.setFont(bold);
        drawRow(report.titles, boldMetrics);
        painter.drawLine(0, y, width, y);
        const RowSlice rows = pages[p].rows;
        for (int r = rows.first; r < rows.first + rows.count; ++r) {
            const bool strong = report.strong.value(r);
            painter.setFont(strong ? bold : plain);
            drawRow(report.rows[r], strong ? boldMetrics : plainMetrics);
        }
    }
    // Ending the painter finishes the output, so WriteReportPdf can look at the file's size once
    // this returns.
    painter.end();
    return int(pages.size());
}

// Makes a printer of its own, always A4, and chooses the orientation afresh, so settings made in
// the preview's print dialog do not carry over.
bool WriteReportPdf(const PrintedReport& report, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(report.name);
    printer.setCreator(QStringLiteral("Orvane Accounting"));
    ChooseOrientation(report, printer);
    if (PaintReport(report, printer) == 0)
        return false;
    // A missing file has size 0 here, so this also catches a file that was never made.
    return QFileInfo(path).size() > 0;
}

// Keeps its own copy of the report, because the preview can ask for the pages again as long as the
// dialog is open. The printer is set up before the preview widget, which is built on it.
TfrmPrintPreview::TfrmPrintPreview(PrintedReport report, QWidget* parent)
    : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview - ") + m_report.name);
    resize(900, 700);
    m_printer = new QPrinter(QPrinter::HighResolution);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setDocName(m_report.name);
    ChooseOrientation(m_report, *m_printer);

    ppvReport = Named(new QPrintPreviewWidget(m_printer, this), "ppvReport");
    // The same painting serves the preview and the paper, so both follow one layout for the same
    // printer settings.
    connect(ppvReport, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { PaintReport(m_report, *printer); });
    btnPrint = AddButton(this, "btnPrint", QStringLiteral("Print..."), {0, 0, 90, 25}, &TfrmPrintPreview::btnPrintClick);
    btnSaveAsPdf = AddButton(this, "btnSaveAsPdf", QStringLiteral("Save as PDF..."), {0, 0, 110, 25},
                             &TfrmPrintPreview::btnSaveAsPdfClick);
    btnClose = AddButton(this, "btnClose", QStringLiteral("Close"), {0, 0, 75, 25}, static_cast<QDialog*>(this),
                         &QDialog::reject);
    // The layout sets the buttons' sizes, so their designed widths are kept as minimums.
    for (QPushButton* b : {btnPrint, btnSaveAsPdf, btnClose})
        b->setMinimumSize(b->width(), 25);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ppvReport, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(btnPrint);
    foot->addWidget(btnSaveAsPdf);
    foot->addWidget(btnClose);
    layout->addLayout(foot);
    ppvReport->updatePreview();
}

// The preview widget uses the printer and has to go first. Left to Qt, it would be deleted as a
// child after this body, when the printer is already gone.
TfrmPrintPreview::~TfrmPrintPreview()
{
    delete ppvReport;
    delete m_printer;
}

int TfrmPrintPreview::pageCount() const
{
    return ppvReport->pageCount();
}

void TfrmPrintPreview::btnPrintClick()
{
    // The dialog changes m_printer itself. PaintReport then plans the pages again, so another
    // paper size or orientation is taken into account.
    QPrintDialog dialog(m_printer, this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    PaintReport(m_report, *m_printer);
}

void TfrmPrintPreview::btnSaveAsPdfClick()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"),
                                                      QDir(folder).filePath(m_report.name + QStringLiteral(".pdf")),
                                                      QStringLiteral("PDF files (*.pdf)"));
    // The path is empty when the user cancels, which is no error and needs no message.
    if (path.isEmpty())
        return;
    if (!WriteReportPdf(m_report, path))
        Boodskap(QStringLiteral("The PDF file could not be written.  Please try again."));
}

// The dialog lives on the stack, and the call returns only once it is closed.
void PreviewReport(const PrintedReport& report, QWidget* parent)
{
    TfrmPrintPreview frmPrintPreview(report, parent);
    ExecModal(frmPrintPreview);
}
