/*
 * Writes and reads the backup file: three gzip members holding the tables as text lines, a JSON
 * manifest, and a closing record with the manifest's offset and the SHA-256 of everything before
 * the record. The writer takes beginTable, rows and endTable for each table, then finish, while a
 * worker thread compresses, hashes and stores the bytes. The reader checks record and hash before
 * parsing the manifest; readContent then replays the tables to a handler. JournalTally counts the
 * journal alike on both sides, so verifyBackup can compare the counts.
 */
#include "BackupFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace backup {

BackupFileError::BackupFileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

// The first line of the content. Both the reader's constructor and readContent insist on it, so
// files written with another text here are refused.
const QByteArray Magic = QByteArrayLiteral("Orvane Accounting backup\tformat 1");
const QByteArray RecordWord = QByteArrayLiteral("orvane-backup-end");
constexpr qsizetype ChunkSize = 1 << 20;   // what is handed to the compressor at a time
constexpr int CompressionLevel = 6;        // gzip's own default

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

BackupFileError notABackup(const QString& path)
{
    return BackupFileError(QStringLiteral("%1 is not a backup of Orvane Accounting.").arg(fileName(path)));
}

BackupFileError cutShort(const QString& path)
{
    return BackupFileError(QStringLiteral("%1 is cut short or damaged at its end: its closing record with the SHA-256 "
                                          "is missing, so the backup is not whole.")
                               .arg(fileName(path)));
}

BackupFileError changed(const QString& path)
{
    return BackupFileError(QStringLiteral("%1 was changed or damaged after it was written: its content does not "
                                          "match the SHA-256 it was written with.")
                               .arg(fileName(path)));
}

// Escapes backslash, tab, newline, carriage return and the zero byte, so that raw tabs and
// newlines are left to separate fields and rows. Plain stretches are copied in one piece: for a,
// tab, b it appends "a", then a backslash and "t", and the final append adds "b". The length is
// given because a value may contain zero bytes.
void escapeInto(QByteArray& out, const char* value, unsigned long length)
{
    const char* end = value + length;
    const char* run = value;
    for (const char* p = value; p < end; ++p) {
        char escaped = 0;
        switch (*p) {
        case '\\': escaped = '\\'; break;
        case '\t': escaped = 't'; break;
        case '\n': escaped = 'n'; break;
        case '\r': escaped = 'r'; break;
        case '\0': escaped = '0'; break;
        default: continue;
        }
        out.append(run, p - run);
        out.append('\\');
        out.append(escaped);
        run = p + 1;
    }
    out.append(run, end - run);
}

// The closing record: where the manifest begins and the SHA-256 of everything before the record,
// as a gzip member stored without compression, so that its size is always the same.
QByteArray closingRecord(qint64 manifestOffset, const QByteArray& sha256)
{
    // Each part has a fixed width: 17 for the word, 3 for the version with its tabs, 20 for the
    // padded offset, a tab, 64 hexadecimal digits and a newline, 106 bytes in all. The reader
    // finds the record by this size, counted from the end of the file.
    const QByteArray text = RecordWord + "\t1\t" + QByteArray::number(manifestOffset).rightJustified(20, '0') + '\t'
                            + sha256.toHex() + '\n';
    z_stream z{};
    // Level 0 stores the text uncompressed. Adding 16 to the window size of 15 asks zlib for a
    // gzip wrapper instead of its own.
    if (deflateInit2(&z, 0, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib could not be set up");
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete the member.
    QByteArray out(int(deflateBound(&z, uLong(text.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("the closing record could not be written");
    return out;
}

qsizetype recordSize()
{
    // Measured once by building a record with dummy values, which works because the size does not
    // depend on the offset or the hash.
    static const qsizetype size = closingRecord(0, QByteArray(32, '\0')).size();
    return size;
}

// Inflates gzip members, one at a time.
class Inflater {
public:
    Inflater()
    {
        if (inflateInit2(&m_z, 15 + 16) != Z_OK)
            throw std::runtime_error("zlib could not be set up");
    }
    ~Inflater() { inflateEnd(&m_z); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Appends what `input` inflates to; true once the member has ended (its checksum checked),
    // false when more input is needed. `used` says how much of the input belonged to the member.
    // Throws on data that is not a sound gzip member.
    bool inflateSome(QByteArrayView input, QByteArray& out, qsizetype& used)
    {
        // zlib's input pointer may be declared without const, hence the cast; inflate only reads
        // from it.
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        m_z.avail_in = uInt(input.size());
        char buffer[1 << 16];
        for (;;) {
            m_z.next_out = reinterpret_cast<Bytef*>(buffer);
            m_z.avail_out = sizeof buffer;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - m_z.avail_out));
            if (rc == Z_STREAM_END) {
                used = input.size() - qsizetype(m_z.avail_in);
                return true;
            }
            // A full output buffer means more output may be waiting, so the loop goes on even when
            // the input is used up. Only with room left over, or when zlib reports that it can
            // make no progress, is more input needed.
            if (rc == Z_BUF_ERROR || (rc == Z_OK && m_z.avail_in == 0 && m_z.avail_out != 0)) {
                used = input.size();
                return false;
            }
            if (rc != Z_OK)
                throw std::runtime_error("not a sound gzip member");
        }
    }

private:
    z_stream m_z{};
};

// A whole gzip member from `bytes`, or nullopt when it is not one.
std::optional<QByteArray> inflateMember(QByteArrayView bytes)
{
    try {
        Inflater inflater;
        QByteArray out;
        qsizetype used = 0;
        // Bytes after the member's end count as a failure too, so the caller knows the range held
        // exactly one member.
        if (!inflater.inflateSome(bytes, out, used) || used != bytes.size())
            return std::nullopt;
        return out;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// A null gives 0, and so does text that does not start with a number, because from_chars then
// leaves n untouched.
qint64 toInteger(const char* value, unsigned long length)
{
    qint64 n = 0;
    if (!value)
        return 0;
    std::from_chars(value, value + length, n);
    return n;
}

int indexOf(const QStringList& columns, const char* name)
{
    return int(columns.indexOf(QLatin1String(name)));
}

QJsonArray toArray(const QStringList& list)
{
    QJsonArray array;
    for (const QString& s : list)
        array.append(s);
    return array;
}

} // namespace

// ---- rows ----------------------------------------------------------------------------------------

void appendRow(QByteArray& out, const db::StreamedRow& row)
{
    for (int i = 0; i < row.count; ++i) {
        if (i > 0)
            out.append('\t');
        // A null is written as \N. A text consisting of those two characters has its backslash
        // doubled by escapeInto, so the two stay distinct.
        if (!row.values[i])
            out.append("\\N", 2);
        else
            escapeInto(out, row.values[i], row.lengths[i]);
    }
    out.append('\n');
}

// Undoes appendRow for one line without its newline; false means the line is malformed. The values
// point into the storage of `into`, which the next call overwrites, so they must be used or copied
// before then.
bool splitRow(QByteArrayView line, SplitRow& into)
{
    into.values.clear();
    into.lengths.clear();
    size_t field = 0;
    const char* p = line.data();
    const char* end = p + line.size();
    for (;;) {
        // Storage only grows: later rows reuse the byte arrays of earlier ones instead of
        // allocating them again.
        if (into.storage.size() <= field)
            into.storage.emplace_back();
        QByteArray& value = into.storage[field];
        value.clear();
        bool null = false;
        const char* run = p;
        for (; p < end && *p != '\t'; ++p) {
            if (*p != '\\')
                continue;
            value.append(run, p - run);
            // A backslash as the last character has nothing to escape.
            if (++p == end)
                return false;
            switch (*p) {
            case '\\': value.append('\\'); break;
            case 't': value.append('\t'); break;
            case 'n': value.append('\n'); break;
            case 'r': value.append('\r'); break;
            case '0': value.append('\0'); break;
            case 'N':
                // \N is accepted only as the entire field: the backslash must be its first
                // character and a tab or the line's end must follow. "a\N" and "\Nb" are both
                // refused.
                if (p - 1 != run || (p + 1 != end && p[1] != '\t') || !value.isEmpty())
                    return false;
                null = true;
                break;
            default: return false;
            }
            run = p + 1;
        }
        value.append(run, p - run);
        into.values.push_back(null ? nullptr : value.constData());
        into.lengths.push_back(null ? 0 : (unsigned long)(value.size()));
        ++field;
        // The end of the line is tested after storing a field, so a trailing tab yields one more,
        // empty field, and an empty line yields a single empty field.
        if (p == end)
            return true;
        ++p;   // the tab
    }
}

// ---- the manifest --------------------------------------------------------------------------------

qint64 Manifest::entries() const
{
    // Each entry is counted once, under its company and type, so the counts add up to the number
    // of header rows.
    qint64 n = 0;
    for (const Numbering& numbers : numbering)
        n += numbers.count;
    return n;
}

qint64 Manifest::lineCount() const
{
    qint64 n = 0;
    for (const MonthLines& month : lines)
        n += month.count;
    return n;
}

const TableContent* Manifest::table(const QString& name) const
{
    for (const TableContent& t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

// fromJson reads this layout back, and the inner arrays by position, so a change here needs the
// same change there. The totals "entries" and "lines" are not read back: entries() and lineCount()
// work them out from the lists.
QByteArray Manifest::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("format")] = format;
    o[QStringLiteral("program")] = QStringLiteral("Orvane Accounting");
    o[QStringLiteral("programVersion")] = programVersion;
    o[QStringLiteral("schemaVersion")] = schemaVersion;
    o[QStringLiteral("takenAt")] = takenAt.toUTC().toString(Qt::ISODate);
    o[QStringLiteral("server")] = server;
    o[QStringLiteral("serverVersion")] = serverVersion;
    o[QStringLiteral("database")] = database;
    QJsonArray tableList;
    for (const TableContent& t : tables) {
        QJsonArray binary;
        for (bool b : t.binary)
            binary.append(b);
        tableList.append(QJsonObject{{QStringLiteral("name"), t.name},
                                     {QStringLiteral("columns"), toArray(t.columns)},
                                     {QStringLiteral("binary"), binary},
                                     {QStringLiteral("rows"), t.rows}});
    }
    o[QStringLiteral("tables")] = tableList;
    // One array per company, account and month: [company, account, month, count, sum].
    QJsonArray lineList;
    // The sum is written as decimal text, which fromDecimalText reads back without passing through
    // floating point.
    for (const MonthLines& m : lines)
        lineList.append(QJsonArray{m.company, m.account, m.month, m.count, m.sum.toDecimalText()});
    o[QStringLiteral("journalLines")] = lineList;
    QJsonArray numberList;
    for (const Numbering& n : numbering)
        numberList.append(QJsonArray{n.company, n.type, n.highest, n.count});
    o[QStringLiteral("journalNumbering")] = numberList;
    o[QStringLiteral("entries")] = entries();
    o[QStringLiteral("lines")] = lineCount();
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

Manifest Manifest::fromJson(const QByteArray& json, const QString& file)
{
    const BackupFileError unreadable(
        QStringLiteral("%1 holds a manifest this program cannot read.").arg(fileName(file)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw unreadable;
    const QJsonObject o = document.object();
    if (o.value(QStringLiteral("program")).toString() != QLatin1String("Orvane Accounting"))
        throw notABackup(file);
    Manifest m;
    m.format = o.value(QStringLiteral("format")).toInt();
    // The format is settled before the other fields are read, so a file in another format gets
    // this message rather than a complaint about its layout.
    if (m.format != FormatVersion)
        throw BackupFileError(QStringLiteral("%1 is a backup in format %2, which this program does not know: use the "
                                             "orvane-database of the program that wrote it.")
                                  .arg(fileName(file))
                                  .arg(m.format));
    m.programVersion = o.value(QStringLiteral("programVersion")).toString();
    m.schemaVersion = o.value(QStringLiteral("schemaVersion")).toInt();
    m.takenAt = QDateTime::fromString(o.value(QStringLiteral("takenAt")).toString(), Qt::ISODate);
    m.server = o.value(QStringLiteral("server")).toString();
    m.serverVersion = o.value(QStringLiteral("serverVersion")).toString();
    m.database = o.value(QStringLiteral("database")).toString();
    if (m.schemaVersion < 1 || !o.value(QStringLiteral("tables")).isArray())
        throw unreadable;
    for (const QJsonValue& v : o.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject t = v.toObject();
        TableContent table;
        table.name = t.value(QStringLiteral("name")).toString();
        for (const QJsonValue& c : t.value(QStringLiteral("columns")).toArray())
            table.columns << c.toString();
        for (const QJsonValue& b : t.value(QStringLiteral("binary")).toArray())
            table.binary << b.toBool();
        // A missing or non-numeric row count becomes -1 and is refused below, instead of passing
        // for an empty table.
        table.rows = t.value(QStringLiteral("rows")).toInteger(-1);
        if (table.name.isEmpty() || table.columns.isEmpty() || table.binary.size() != table.columns.size()
            || table.rows < 0)
            throw unreadable;
        m.tables << table;
    }
    for (const QJsonValue& v : o.value(QStringLiteral("journalLines")).toArray()) {
        const QJsonArray a = v.toArray();
        // Reading position 4 of a shorter array yields an undefined value, not an error, so the
        // size can be tested afterwards.
        const std::optional<Money> sum = Money::fromDecimalText(a.at(4).toString());
        if (a.size() != 5 || !sum)
            throw unreadable;
        m.lines << MonthLines{a.at(0).toInteger(), a.at(1).toInteger(), a.at(2).toString(), a.at(3).toInteger(), *sum};
    }
    for (const QJsonValue& v : o.value(QStringLiteral("journalNumbering")).toArray()) {
        const QJsonArray a = v.toArray();
        if (a.size() != 4)
            throw unreadable;
        m.numbering << Numbering{a.at(0).toInteger(), a.at(1).toString(), a.at(2).toInteger(), a.at(3).toInteger()};
    }
    return m;
}

namespace {

// Up to `shown` of the differences between two sorted lists, described by `describe`.
template<class T, class Key, class Describe>
void listDifferences(QStringList& out, const QList<T>& promised, const QList<T>& found, Key key, Describe describe)
{
    constexpr int Shown = 10;
    // Pairs the two lists by key. An entry found on one side only keeps a null pointer for the
    // other, which `describe` has to expect.
    QMap<decltype(key(promised.value(0))), std::pair<const T*, const T*>> all;
    for (const T& p : promised)
        all[key(p)].first = &p;
    for (const T& f : found)
        all[key(f)].second = &f;
    int differences = 0;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const auto [p, f] = it.value();
        if (p && f && *p == *f)
            continue;
        // Differences beyond the tenth are counted but not described: 13 of them give ten lines
        // and "... and 3 more".
        if (++differences <= Shown)
            out << describe(p, f);
    }
    if (differences > Shown)
        out << QStringLiteral("... and %1 more").arg(differences - Shown);
}

} // namespace

// Lists in words where the counted content departs from the manifest; an empty list means they
// agree. Tables are matched by name, so their order does not matter, and each table reports only
// its first difference: missing, then columns, then rows.
QStringList manifestDifferences(const Manifest& promised, const QList<TableContent>& tables,
                                const QList<MonthLines>& lines, const QList<Numbering>& numbering)
{
    QStringList out;
    for (const TableContent& p : promised.tables) {
        const auto f = std::find_if(tables.begin(), tables.end(), [&](const TableContent& t) { return t.name == p.name; });
        if (f == tables.end())
            out << QStringLiteral("the table `%1` is missing").arg(p.name);
        else if (f->columns != p.columns)
            out << QStringLiteral("the table `%1` has the columns %2, the manifest says %3")
                       .arg(p.name, f->columns.join(QStringLiteral(", ")), p.columns.join(QStringLiteral(", ")));
        else if (f->rows != p.rows)
            out << QStringLiteral("the table `%1` holds %2 rows, the manifest says %3").arg(p.name).arg(f->rows).arg(p.rows);
    }
    for (const TableContent& f : tables)
        if (!promised.table(f.name))
            out << QStringLiteral("the table `%1` is not in the manifest").arg(f.name);
    const auto monthText = [](const MonthLines* m) {
        return m ? QStringLiteral("%1 lines summing to %2").arg(m->count).arg(m->sum.toDecimalText())
                 : QStringLiteral("no lines");
    };
    listDifferences(out, promised.lines, lines,
                    [](const MonthLines& m) { return std::make_tuple(m.company, m.account, m.month); },
                    [&](const MonthLines* p, const MonthLines* f) {
                        // One of the two may be null but not both, since a key gets into the map
                        // from at least one list.
                        const MonthLines* any = p ? p : f;
                        return QStringLiteral("company %1, account %2, month %3: %4, the manifest says %5")
                            .arg(any->company)
                            .arg(any->account)
                            .arg(any->month, monthText(f), monthText(p));
                    });
    const auto numberText = [](const Numbering* n) {
        return n ? QStringLiteral("%1 entries numbered up to %2").arg(n->count).arg(n->highest)
                 : QStringLiteral("no entries");
    };
    listDifferences(out, promised.numbering, numbering,
                    [](const Numbering& n) { return std::make_pair(n.company, n.type); },
                    [&](const Numbering* p, const Numbering* f) {
                        const Numbering* any = p ? p : f;
                        return QStringLiteral("company %1, journal entries of type %2: %3, the manifest says %4")
                            .arg(any->company)
                            .arg(any->type, numberText(f), numberText(p));
                    });
    return out;
}

// ---- the journal ---------------------------------------------------------------------------------

void JournalTally::beginTable(const QString& table, const QStringList& columns)
{
    // Rows of other tables are ignored. So are those of the two journal tables if a needed column
    // is missing, because indexOf then gives -1 and the kind stays Other.
    m_kind = Kind::Other;
    if (table == QLatin1String("transactions")) {
        m_id = indexOf(columns, "id");
        m_company = indexOf(columns, "company id");
        m_type = indexOf(columns, "transaction type");
        m_number = indexOf(columns, "transaction number");
        m_date = indexOf(columns, "transaction date");
        if (std::min({m_id, m_company, m_type, m_number, m_date}) >= 0)
            m_kind = Kind::Headers;
    } else if (table == QLatin1String("transaction details")) {
        m_header = indexOf(columns, "transaction id");
        m_account = indexOf(columns, "account id");
        m_amount = indexOf(columns, "amount");
        if (std::min({m_header, m_account, m_amount}) >= 0)
            m_kind = Kind::Lines;
    }
}

// Must see the header rows before the line rows, since a line takes its company and month from its
// remembered header. Rows marked deleted are counted like the rest, as no such column is looked
// at.
void JournalTally::row(const db::StreamedRow& row)
{
    const auto integer = [&](int i) { return toInteger(row.values[i], row.lengths[i]); };
    const auto text = [&](int i) {
        return row.values[i] ? QString::fromUtf8(row.values[i], qsizetype(row.lengths[i])) : QString();
    };
    if (m_kind == Kind::Headers) {
        const qint64 company = integer(m_company);
        // The first seven characters of a date are its year and month: "2026-12-18" is kept as
        // "2026-12".
        m_headers.insert(integer(m_id), Header{company, text(m_date).left(7)});
        // A company and type seen for the first time start with 0 for both the highest number and
        // the count.
        auto& [highest, count] = m_numbers[{company, text(m_type)}];
        highest = std::max(highest, integer(m_number));
        ++count;
    } else if (m_kind == Kind::Lines) {
        // A line without its header (which check reports) is counted under company 0, month "".
        const Header header = m_headers.value(integer(m_header), Header{0, QString()});
        Sum& sum = m_lines[Key{header.company, integer(m_account), header.month}];
        ++sum.count;
        const std::optional<Money> amount = Money::fromDecimalText(text(m_amount));
        sum.sum = sum.sum + amount.value_or(Money());
    }
}

QList<MonthLines> JournalTally::lines() const
{
    QList<MonthLines> list;
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
        list << MonthLines{it.key().company, it.key().account, it.key().month, it.value().count, it.value().sum};
    return list;
}

QList<Numbering> JournalTally::numbering() const
{
    QList<Numbering> list;
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        list << Numbering{it.key().first, it.key().second, it.value().first, it.value().second};
    return list;
}

// ---- writing -------------------------------------------------------------------------------------

// Compresses what it is handed into gzip members and writes them, with their SHA-256, on a
// thread of its own, so reading the server and compressing go on at the same time.
class BackupWriter::Compressor {
public:
    explicit Compressor(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw std::runtime_error(QStringLiteral("%1 cannot be written: %2").arg(path, m_file.errorString()).toStdString());
        if (deflateInit2(&m_z, CompressionLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("zlib could not be set up");
        // The thread starts last, because work() uses the file and the compression state at once.
        m_worker = std::thread([this] { work(); });
    }

    ~Compressor()
    {
        // The worker has to be gone before deflateEnd, as it may still be compressing. If close
        // has not committed the file, QSaveFile discards what was written and leaves any earlier
        // file at the path as it was.
        stop();
        deflateEnd(&m_z);
    }

    // Queues data of the member being written; an empty chunk ends the member.
    void push(QByteArray chunk)
    {
        std::unique_lock lock(m_mutex);
        // At most four chunks wait in the queue, so a server that delivers faster than the worker
        // compresses cannot fill the memory. A failure also ends the wait, because the worker then
        // takes nothing more from the queue.
        m_space.wait(lock, [&] { return m_queue.size() < 4 || m_failed.load(); });
        if (m_failed.load()) {
            lock.unlock();
            // m_error belongs to the worker, so it is read only after the thread has been joined.
            stop();
            throwIfFailed();
        }
        m_queue.push_back(std::move(chunk));
        m_ready.notify_one();
    }

    // Waits until everything queued is written; the offsets at which each ended member ended.
    QList<qint64> drain()
    {
        // Stopping does not drop queued chunks: the worker returns only when it finds the queue
        // empty or has failed.
        stop();
        throwIfFailed();
        return m_memberEnds;
    }

    // After drain: the closing record, then the file put in place.
    qint64 close()
    {
        // The first member's end is where the manifest starts. The hash is taken before the record
        // is written, so it covers everything up to the record but not the record itself.
        const QByteArray record = closingRecord(m_memberEnds.value(0), m_hash.result());
        write(record);
        throwIfFailed();
        // Only this commit puts the file under its final name.
        if (!m_file.commit())
            throw std::runtime_error(QStringLiteral("%1 cannot be written: %2")
                                         .arg(m_file.fileName(), m_file.errorString())
                                         .toStdString());
        return m_written;
    }

private:
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_ready.notify_one();
        }
        // stop may run twice, from drain and again from the destructor; the second time there is
        // no thread left to join.
        if (m_worker.joinable())
            m_worker.join();
    }

    void throwIfFailed()
    {
        if (!m_error.isEmpty())
            throw std::runtime_error(m_error.toStdString());
    }

    void write(const char* data, qsizetype size)
    {
        // After the first failure nothing more is written, and the first error message is kept.
        if (size == 0 || !m_error.isEmpty())
            return;
        m_hash.addData(QByteArrayView(data, size));
        if (m_file.write(data, size) != size) {
            m_error = QStringLiteral("%1 cannot be written: %2").arg(m_file.fileName(), m_file.errorString());
            m_failed = true;
        }
        m_written += size;
    }
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }

    void deflateChunk(const QByteArray& chunk, int flush)
    {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        m_z.avail_in = uInt(chunk.size());
        char buffer[1 << 16];
        // A completely filled buffer may mean that more output is pending, so deflate is called
        // again until it leaves room. With Z_FINISH this also brings out the end of the member.
        do {
            m_z.next_out = reinterpret_cast<Bytef*>(buffer);
            m_z.avail_out = sizeof buffer;
            deflate(&m_z, flush);
            write(buffer, qsizetype(sizeof buffer - m_z.avail_out));
        } while (m_z.avail_out == 0 || m_z.avail_in > 0);
    }

    void work()
    {
        for (;;) {
            QByteArray chunk;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
                // The wait ended with nothing queued, so it was the stop request that ended it.
                if (m_queue.empty())
                    return;
                chunk = std::move(m_queue.front());
                m_queue.pop_front();
                m_space.notify_one();
            }
            // The empty chunk is the mark from push that ends a member. deflateReset then prepares
            // the same stream for the next one, and the offset reached so far is recorded as the
            // end of this one.
            if (chunk.isEmpty()) {
                deflateChunk(chunk, Z_FINISH);
                deflateReset(&m_z);
                std::lock_guard lock(m_mutex);
                m_memberEnds << m_written;
            } else {
                deflateChunk(chunk, Z_NO_FLUSH);
            }
            if (!m_error.isEmpty()) {
                // The lock closes a gap: without it, push could find m_failed still false and
                // begin to wait just after this notification, and then nothing would wake it.
                std::lock_guard lock(m_mutex);
                m_space.notify_all();
                return;
            }
        }
    }

    QSaveFile m_file;
    z_stream m_z{};
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    // Bytes handed to the file so far, and thus also the offset at which the next member starts.
    qint64 m_written = 0;
    QList<qint64> m_memberEnds;
    QString m_error;                     // the worker's until it has stopped
    std::atomic<bool> m_failed = false;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<QByteArray> m_queue;
    bool m_stopping = false;
    std::thread m_worker;
};

BackupWriter::BackupWriter(const QString& path) : m_compressor(std::make_unique<Compressor>(path))
{
    // The identifying line goes in ahead of any table, so it is the first text of the content
    // member.
    m_pending = Magic + '\n';
}

BackupWriter::~BackupWriter() = default;

void BackupWriter::flush()
{
    // An empty chunk would tell the compressor to end the member, so nothing is pushed when
    // nothing is pending.
    if (!m_pending.isEmpty())
        m_compressor->push(std::exchange(m_pending, QByteArray()));
    // The extra 64 KiB leave room for the row that takes the text past the chunk size, so the
    // buffer seldom has to grow.
    m_pending.reserve(ChunkSize + 65536);
}

void BackupWriter::beginTable(const QString& name, const QVector<db::FieldInfo>& fields)
{
    TableContent table;
    table.name = name;
    for (const db::FieldInfo& field : fields) {
        table.columns << field.name;
        table.binary << field.binary;
    }
    m_tables << table;
    // Lines about the layout begin with \=, which no row can produce: in a row, a backslash is
    // followed by another backslash or by t, n, r, 0 or N.
    m_pending += "\\=table\t";
    const QByteArray utf8 = name.toUtf8();
    escapeInto(m_pending, utf8.constData(), (unsigned long)(utf8.size()));
    m_pending += "\n\\=columns";
    for (const QString& column : std::as_const(table.columns)) {
        const QByteArray c = column.toUtf8();
        m_pending += '\t';
        escapeInto(m_pending, c.constData(), (unsigned long)(c.size()));
    }
    m_pending += "\n\\=types";
    for (bool binary : std::as_const(table.binary))
        m_pending += binary ? "\tbinary" : "\ttext";
    m_pending += '\n';
}

void BackupWriter::row(const db::StreamedRow& row)
{
    appendRow(m_pending, row);
    ++m_tables.last().rows;
    // Rows are collected until about 1 MiB is pending; rows of 300 bytes are handed over some 3500
    // at a time.
    if (m_pending.size() >= ChunkSize)
        flush();
}

void BackupWriter::endTable()
{
    // The count lets the reader notice rows lost or added within a table.
    m_pending += "\\=end\t" + QByteArray::number(m_tables.last().rows) + '\n';
}

qint64 BackupWriter::finish(const Manifest& manifest)
{
    // The order fixes the file's layout: rest of the content, end of member, manifest, end of
    // member, closing record. The manifest has to be complete by now, and no table or row may
    // follow. Returns the size of the whole file in bytes.
    m_pending += "\\=done\n";
    flush();
    m_compressor->push(QByteArray());   // the content ends
    QByteArray json = manifest.toJson();
    json.append('\n');
    m_compressor->push(json);
    m_compressor->push(QByteArray());   // the manifest ends
    m_compressor->drain();
    return m_compressor->close();
}

// ---- reading -------------------------------------------------------------------------------------

BackupReader::BackupReader(const QString& path, const Progress& progress) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BackupFileError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    // The first line tells a backup from any other file, whole or not.
    {
        const QByteArray start = file.read(1 << 16);
        QByteArray head;
        qsizetype used = 0;
        try {
            Inflater inflater;
            inflater.inflateSome(start, head, used);
        } catch (const std::runtime_error&) {
            // judged by what came out before the fault, below
        }
        // This test precedes those of size and closing record, so a truncated backup is reported
        // as cut short, while some other file is reported as no backup at all.
        if (!head.startsWith(Magic + '\n'))
            throw notABackup(path);
    }
    const qint64 size = file.size();
    if (size < recordSize())
        throw cutShort(path);
    // The closing record is the last thing in the file and has a fixed size, so it is found
    // without reading what comes before it.
    m_recordOffset = size - recordSize();
    file.seek(m_recordOffset);
    const std::optional<QByteArray> record = inflateMember(file.read(recordSize()));
    const QList<QByteArray> fields = record ? record->trimmed().split('\t') : QList<QByteArray>();
    if (fields.size() != 4 || fields[0] != RecordWord || fields[1] != "1" || fields[3].size() != 64)
        throw cutShort(path);
    m_manifestOffset = fields[2].toLongLong();
    // The manifest has to lie after the content and before the record, so an offset outside that
    // range cannot be right.
    if (m_manifestOffset <= 0 || m_manifestOffset >= m_recordOffset)
        throw changed(path);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    file.seek(0);
    QByteArray manifestBytes;
    for (qint64 done = 0; done < m_recordOffset;) {
        const QByteArray block = file.read(std::min<qint64>(ChunkSize, m_recordOffset - done));
        if (block.isEmpty())
            throw cutShort(path);
        hash.addData(block);
        // Collects the manifest's bytes during the pass that hashes the file. With the manifest at
        // offset 5000, the first block contributes everything from its byte 5000 on and each later
        // block all of its bytes.
        if (done + block.size() > m_manifestOffset)
            manifestBytes += block.mid(std::max<qint64>(0, m_manifestOffset - done));
        done += block.size();
        if (progress)
            progress(done, m_recordOffset);
    }
    // The manifest is inflated and parsed only once the hash has matched.
    if (hash.result().toHex() != fields[3])
        throw changed(path);
    const std::optional<QByteArray> json = inflateMember(manifestBytes);
    if (!json)
        throw changed(path);
    m_manifest = Manifest::fromJson(*json, path);
}

// Reads the file a second time, now only the content member, and calls the handler for each table
// and row in file order. Any of the handler's functions may be left empty. A table given to
// beginTable has its name, columns and types; the one given to endTable also has its final row
// count.
void BackupReader::readContent(const Handler& handler, const Progress& progress) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw BackupFileError(QStringLiteral("%1 cannot be read: %2").arg(m_path, file.errorString()));
    const BackupFileError malformed(QStringLiteral("%1 is damaged: its content is not laid out as a backup's.")
                                        .arg(fileName(m_path)));
    Inflater inflater;
    QByteArray text;
    qsizetype consumed = 0;   // of text, lines already handled
    bool ended = false;
    bool first = true, done = false;
    TableContent table;
    bool inTable = false;
    SplitRow split;
    qint64 read = 0;
    qsizetype lastUsed = 0, lastSize = 0;
    const auto handleLine = [&](QByteArrayView line) {
        if (first) {
            if (line != QByteArrayView(Magic))
                throw notABackup(m_path);
            first = false;
            return;
        }
        // Nothing may follow the \=done line.
        if (done)
            throw malformed;
        // Each kind of line is accepted only in its place: table, columns and types, then rows,
        // then end, with done after the last table. Splitting at tabs is possible before
        // unescaping, because a tab inside a name is written as \t.
        if (line.startsWith("\\=")) {
            const QList<QByteArray> words = line.toByteArray().split('\t');
            const QByteArray& word = words[0];
            if (word == "\\=table" && !inTable && words.size() == 2) {
                if (!splitRow(words[1], split) || split.values.size() != 1 || !split.values[0])
                    throw malformed;
                table = TableContent();
                table.name = QString::fromUtf8(split.storage[0]);
            } else if (word == "\\=columns" && !inTable && !table.name.isEmpty() && words.size() > 1) {
                // The names are taken from the raw line after its first word, so splitRow can
                // split and unescape them like the fields of a row.
                if (!splitRow(line.sliced(qsizetype(strlen("\\=columns\t"))), split))
                    throw malformed;
                for (size_t i = 0; i < split.values.size(); ++i)
                    table.columns << QString::fromUtf8(split.storage[i]);
            } else if (word == "\\=types" && !inTable && words.size() == table.columns.size() + 1) {
                for (qsizetype i = 1; i < words.size(); ++i)
                    table.binary << (words[i] == "binary");
                inTable = true;
                if (handler.beginTable)
                    handler.beginTable(table);
            } else if (word == "\\=end" && inTable && words.size() == 2) {
                // The number stored with \=end must equal the rows counted since the table began.
                if (words[1].toLongLong() != table.rows)
                    throw malformed;
                inTable = false;
                if (handler.endTable)
                    handler.endTable(table);
                table = TableContent();
            } else if (word == "\\=done" && !inTable && table.name.isEmpty()) {
                done = true;
            } else {
                throw malformed;
            }
            return;
        }
        if (!inTable || !splitRow(line, split) || qsizetype(split.values.size()) != table.columns.size())
            throw malformed;
        ++table.rows;
        // The row points into `split`, which the next line overwrites, so a handler must copy what
        // it wants to keep.
        if (handler.row)
            handler.row(split.row());
    };
    while (!ended) {
        if (file.pos() >= m_manifestOffset)
            throw malformed;
        const QByteArray block = file.read(std::min<qint64>(ChunkSize, m_manifestOffset - file.pos()));
        if (block.isEmpty())
            throw malformed;
        read += block.size();
        qsizetype used = 0;
        try {
            ended = inflater.inflateSome(block, text, used);
            lastUsed = used;
            lastSize = block.size();
        } catch (const std::runtime_error&) {
            throw malformed;
        }
        // A block may end in the middle of a line. Only lines closed by a newline are handled; the
        // rest stays in `text` until the next block completes it.
        for (;;) {
            const qsizetype newline = text.indexOf('\n', consumed);
            if (newline < 0)
                break;
            handleLine(QByteArrayView(text.constData() + consumed, newline - consumed));
            consumed = newline + 1;
        }
        // The handled text is removed once per block rather than once per line, which would move
        // the remainder each time.
        text.remove(0, consumed);
        consumed = 0;
        if (progress)
            progress(read, m_manifestOffset);
    }
    // The content must end with a complete line and the \=done mark, and its gzip member must end
    // exactly where the manifest starts, without a byte to spare.
    if (!text.isEmpty() || !done || file.pos() != m_manifestOffset || lastUsed != lastSize)
        throw malformed;
}

// Checks a file in two passes: the reader's constructor proves the hash, then the content is
// recounted and compared with the manifest. Progress covers the second pass only. Any fault is
// thrown as a BackupFileError, so a returned manifest means that both passes succeeded.
Manifest verifyBackup(const QString& path, const Progress& progress)
{
    const BackupReader reader(path);
    QList<TableContent> tables;
    JournalTally tally;
    reader.readContent({[&](const TableContent& t) { tally.beginTable(t.name, t.columns); },
                        [&](const db::StreamedRow& row) { tally.row(row); },
                        [&](const TableContent& t) { tables << t; }},
                       progress);
    // The hash shows that the bytes are those that were written; this comparison shows that the
    // rows also add up to what the manifest says of them.
    const QStringList differences = manifestDifferences(reader.manifest(), tables, tally.lines(), tally.numbering());
    if (!differences.isEmpty())
        throw BackupFileError(QStringLiteral("%1 does not agree with its manifest:\n  %2")
                                  .arg(fileName(path), differences.join(QStringLiteral("\n  "))));
    return reader.manifest();
}

QString verifiedLine(const Manifest& manifest)
{
    return QStringLiteral("backup ok: %1 tables, %2 entries, %3 lines, schema version %4")
        .arg(manifest.tables.size())
        .arg(manifest.entries())
        .arg(manifest.lineCount())
        .arg(manifest.schemaVersion);
}

} // namespace backup
