#pragma once

#include "base/Money.h"
#include "platform/data/Connection.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

// The backup file: what orvane-database backup and the program's Backup write, and verify and
// restore read. It is a gzip file of three members, so `zcat` shows it whole:
//
//   1. the content: a first line naming the format, then each table as a line "\=table NAME",
//      a line "\=columns" with its column names, its rows one per line, and "\=end ROWS";
//   2. the manifest, JSON: the schema and program versions, when and from which server it was
//      taken, each table's columns and row count, per company, account and month the count and
//      sum of the journal lines, and per company and type the journal entries' highest number
//      and count;
//   3. a closing record of fixed size, stored uncompressed: where the manifest begins and the
//      SHA-256 of every byte before the record.
//
// A row's values are separated by tabs; \N is NULL, and a backslash, tab, line feed, carriage
// return or NUL inside a value is written \\, \t, \n, \r or \0. No row begins with "\=".
namespace backup {

constexpr int FormatVersion = 1;

// The file is not a whole, sound backup: foreign, cut short, changed, or at odds with its
// manifest. The message names the file and what is wrong.
class BackupFileError : public std::runtime_error {
public:
    explicit BackupFileError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// ---- rows ----------------------------------------------------------------------------------------

// Appends one row, with its line feed.
void appendRow(QByteArray& out, const db::StreamedRow& row);

// The values of one row's line (without its line feed), each unescaped into `storage`;
// `values[i]` is null for NULL. False when the line is not a row (a bad escape).
struct SplitRow {
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    std::vector<unsigned long> lengths;
    db::StreamedRow row() const { return {values.data(), lengths.data(), int(values.size())}; }
};
bool splitRow(QByteArrayView line, SplitRow& into);

// ---- the manifest --------------------------------------------------------------------------------

struct TableContent {
    QString name;
    QStringList columns;
    QList<bool> binary;   // per column: bytes rather than text
    qint64 rows = 0;
};

// The journal lines of one company, account and month ("2025-01"), counted and summed.
struct MonthLines {
    qint64 company = 0;
    qint64 account = 0;
    QString month;
    qint64 count = 0;
    Money sum;
    bool operator==(const MonthLines&) const = default;
};

// The numbers of one company's journal entries of one type: the highest, and how many there are
// (equal when they run from 1 without a gap).
struct Numbering {
    qint64 company = 0;
    QString type;
    qint64 highest = 0;
    qint64 count = 0;
    bool operator==(const Numbering&) const = default;
};

struct Manifest {
    int format = FormatVersion;
    int schemaVersion = 0;
    QString programVersion;
    QDateTime takenAt;    // UTC
    QString server;       // host name and port as the server names itself
    QString serverVersion;
    QString database;
    QList<TableContent> tables;
    QList<MonthLines> lines;       // ordered by company, account, month
    QList<Numbering> numbering;    // ordered by company, type

    qint64 entries() const;
    qint64 lineCount() const;
    const TableContent* table(const QString& name) const;

    QByteArray toJson() const;
    // Throws BackupFileError naming `file` when the text is not a manifest of this format.
    static Manifest fromJson(const QByteArray& json, const QString& file);
};

// The differences between what a manifest promises and what was found, one line each (at most
// a few of each kind); empty when they agree. The tables are compared by name, columns and rows.
QStringList manifestDifferences(const Manifest& promised, const QList<TableContent>& tables,
                                const QList<MonthLines>& lines, const QList<Numbering>& numbering);

// ---- the journal, as the manifest describes it ---------------------------------------------------

// Counts and sums the journal from the rows of `transactions` (before) and `transaction
// details` as they pass, whatever else the tables hold: the rows are found by column name.
class JournalTally {
public:
    // The rows that follow are of `table`, with these columns.
    void beginTable(const QString& table, const QStringList& columns);
    void row(const db::StreamedRow& row);

    QList<MonthLines> lines() const;
    QList<Numbering> numbering() const;

private:
    enum class Kind { Other, Headers, Lines };
    Kind m_kind = Kind::Other;
    int m_id = -1, m_company = -1, m_type = -1, m_number = -1, m_date = -1;   // of a header
    int m_header = -1, m_account = -1, m_amount = -1;                          // of a line
    struct Header {
        qint64 company;
        QString month;
    };
    QHash<qint64, Header> m_headers;
    struct Key {
        qint64 company;
        qint64 account;
        QString month;
        bool operator<(const Key& o) const
        {
            return std::tie(company, account, month) < std::tie(o.company, o.account, o.month);
        }
    };
    struct Sum {
        qint64 count = 0;
        Money sum;
    };
    QMap<Key, Sum> m_lines;
    QMap<std::pair<qint64, QString>, std::pair<qint64, qint64>> m_numbers;   // highest, count
};

// ---- writing -------------------------------------------------------------------------------------

// Writes a backup file: the content compressed on a thread of its own while the next rows are
// read, the file put in place only by finish(), so a backup that fails leaves no file behind
// (nor does it touch one already there).
class BackupWriter {
public:
    explicit BackupWriter(const QString& path);
    ~BackupWriter();
    BackupWriter(const BackupWriter&) = delete;
    BackupWriter& operator=(const BackupWriter&) = delete;

    void beginTable(const QString& name, const QVector<db::FieldInfo>& fields);
    void row(const db::StreamedRow& row);
    void endTable();
    // The tables as written, with their rows.
    const QList<TableContent>& tables() const { return m_tables; }
    // Writes the manifest and the closing record and puts the file in place; its size.
    qint64 finish(const Manifest& manifest);

private:
    class Compressor;
    void flush();
    std::unique_ptr<Compressor> m_compressor;
    QByteArray m_pending;
    QList<TableContent> m_tables;
};

// ---- reading -------------------------------------------------------------------------------------

// Progress through a long run: done of total (bytes, rows), to show as a percentage.
using Progress = std::function<void(qint64 done, qint64 total)>;

// A backup file opened for reading: its closing record and SHA-256 checked, its manifest read.
// Throws BackupFileError when the file is not a backup, is cut short or was changed.
class BackupReader {
public:
    explicit BackupReader(const QString& path, const Progress& progress = {});

    const Manifest& manifest() const { return m_manifest; }
    const QString& path() const { return m_path; }

    // Reads the content in file order: each table's start, its rows, its end (with the rows
    // the file says it held). Checks each table's row count against its end line; throws
    // BackupFileError on anything malformed.
    struct Handler {
        std::function<void(const TableContent& table)> beginTable;
        std::function<void(const db::StreamedRow& row)> row;
        std::function<void(const TableContent& table)> endTable;
    };
    void readContent(const Handler& handler, const Progress& progress = {}) const;

private:
    QString m_path;
    qint64 m_manifestOffset = 0;
    qint64 m_recordOffset = 0;
    Manifest m_manifest;
};

// Reads the whole file as verify does: whole, and its content as its manifest says. Returns
// the manifest; throws BackupFileError otherwise.
Manifest verifyBackup(const QString& path, const Progress& progress = {});

// The one line verify prints for a sound backup.
QString verifiedLine(const Manifest& manifest);

} // namespace backup
