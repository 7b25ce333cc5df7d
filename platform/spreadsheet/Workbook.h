#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <stdexcept>

// Filling cells of an existing xlsx workbook (a zip of XML parts) in place: the program copies
// its template and writes into the copy. Only what that needs: worksheets by name, one cell at
// a time, the workbook's recalculation flag. Every other part of the file is left as it was.
namespace xlsx {

// A workbook that cannot be read or written, or lacks what was asked of it. The text names the
// file and what is wrong with it.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// "A" for column 1, "Z" for 26, "AA" for 27, ... up to "XFD" (16384).
QString columnName(int column);
// "B12" for row 12, column 2.
QString cellReference(int row, int column);
struct CellPosition {
    int row = 0;
    int column = 0;
};
// The row and column of a reference such as "B12" or "$B$12"; nothing for anything else.
std::optional<CellPosition> parseCellReference(QStringView reference);

// The number a spreadsheet makes of `text` when it is typed into a cell, as the file stores it
// (always with '.'), or nothing when `text` stays a text. Only the plain form counts: an
// optional minus, digits, and optionally '.' or `decimalSeparator` followed by digits.
std::optional<QString> plainNumber(QStringView text, QStringView decimalSeparator);

// Text as a cell's string may hold it: characters XML cannot carry (controls other than tab
// and line feed, and carriage return, which XML would turn into a line feed) become _xHHHH_,
// and a literal _xHHHH_ keeps its underscore as _x005F_ so that readers do not decode it.
QString escapeCellText(const QString& text);

// What a cell holds, as read back.
struct Cell {
    enum class Kind { Empty, Number, Text, Formula };
    Kind kind = Kind::Empty;
    QString value;   // the number as stored, the text, or the formula without '='
};

class Workbook;

class Worksheet {
public:
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    QString name() const;

    // Writes `text` into the cell at `row`, `column` (both from 1): a plain number (see
    // plainNumber, with the workbook's decimal separator) as a number, anything else as a
    // text. An empty text leaves the cell without a value. A new cell takes the format of its
    // row or, failing that, of its column, as a cell typed into the spreadsheet does.
    void setCell(int row, int column, const QString& text);

    Cell cell(int row, int column) const;

private:
    friend class Workbook;
    struct Impl;
    explicit Worksheet(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

class Workbook {
public:
    // Opens the xlsx file at `path` for changing; nothing is written before save().
    explicit Workbook(const QString& path);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QString path() const;
    QStringList sheetNames() const;
    // The worksheet of this name, compared as spreadsheet programs compare sheet names
    // (letter case ignored).
    Worksheet& worksheet(const QString& name);

    // The separator besides '.' that setCell accepts in numbers; the default locale's unless set.
    void setDecimalSeparator(const QString& separator);
    QString decimalSeparator() const;

    // Asks the spreadsheet program to recalculate every formula when it opens the file, so
    // formulas reading the written cells show their values at once.
    void setRecalculateOnOpen();
    bool recalculatesOnOpen() const;

    // Writes every changed part into the file. The workbook is closed afterwards.
    void save();

private:
    friend class Worksheet;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace xlsx
