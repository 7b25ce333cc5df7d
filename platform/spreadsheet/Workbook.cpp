/*
 * Reads and edits the cells of an existing xlsx workbook, which is a zip of XML parts. Opening
 * follows the relationship parts from the package root to the workbook part and its sheets. A part
 * is parsed on first use and then kept, so edits change the trees in memory and mark their part
 * dirty. Saving writes back the dirty parts, leaves the other entries as they were and closes the
 * archive, after which no more edits are taken. Worksheets point into their workbook's data, so
 * they must not be used once it is gone.
 */
#include "Workbook.h"

#include <QFile>
#include <QLocale>

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <map>
#include <vector>

namespace xlsx {

namespace {

constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "_x" four hex digits "_" starting at `i`.
bool isEscapeAt(QStringView text, qsizetype i)
{
    // An escape is seven characters long, so this bounds check covers each index used below.
    if (i + 7 > text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isHexDigit(text[k]))
            return false;
    return true;
}

// Turns each escape into the one UTF-16 unit it names: "_x000D_" becomes a carriage return. The
// text is passed over once, so "_x005F_x0041_" yields the literal "_x0041_" and not "A".
QString unescapeCellText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i)) {
            out += QChar(char16_t(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Parts may carry the spreadsheet namespace as the default or under a prefix; elements are
// matched by their local name and new ones get their parent's prefix.
const char* localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isNamed(pugi::xml_node node, const char* local)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

// A null parent has no children, so look-ups can be chained and simply end in a null node.
pugi::xml_node childNamed(pugi::xml_node parent, const char* local)
{
    for (pugi::xml_node n : parent.children())
        if (isNamed(n, local))
            return n;
    return {};
}

// Keeps the colon, so "x:row" gives "x:" and can be put straight in front of a local name; without
// a prefix it is empty.
std::string prefixOf(pugi::xml_node node)
{
    const char* colon = std::strchr(node.name(), ':');
    return colon ? std::string(node.name(), colon + 1) : std::string();
}

QString utf8(const char* text) { return QString::fromUtf8(text); }

int intAttribute(pugi::xml_node node, const char* name, int fallback)
{
    pugi::xml_attribute a = node.attribute(name);
    return a ? a.as_int(fallback) : fallback;
}

// The part a relationship's target names, seen from the part `source`.
std::string resolveTarget(const std::string& source, const std::string& target)
{
    // For the source "xl/workbook.xml", the target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", and so does "/xl/worksheets/sheet1.xml", which counts from the
    // package root.
    std::string joined;
    if (!target.empty() && target.front() == '/') {
        joined = target.substr(1);
    } else {
        const auto slash = source.rfind('/');
        joined = (slash == std::string::npos ? std::string() : source.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string segment = joined.substr(start, end - start);
        // Look-ups in the zip go by exact name, so ".." is resolved here by dropping the folder
        // before it; one too many at the root is ignored.
        if (segment == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!segment.empty() && segment != ".") {
            parts.push_back(segment);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& p : parts)
        result += (result.empty() ? "" : "/") + p;
    return result;
}

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
std::string relationshipsPartOf(const std::string& part)
{
    // An empty part stands for the package itself and gives "_rels/.rels".
    const auto slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

} // namespace

// Columns count in base 26 without a zero digit, which is why 1 is taken off before each division:
// for 28, 27 % 26 gives 'B', then 27 / 26 leaves 1 for 'A', so "AB"; 26 gives "Z".
QString columnName(int column)
{
    QString name;
    for (int n = column; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString cellReference(int row, int column)
{
    return columnName(column) + QString::number(row);
}

// Accepts one reference with optional $ signs and letters in either case: "$b$12" is row 12,
// column 2. Anything left over, such as the ":C3" of a range, makes it fail, as do a missing half
// and row 0.
std::optional<CellPosition> parseCellReference(QStringView reference)
{
    qsizetype i = 0;
    if (i < reference.size() && reference[i] == u'$')
        ++i;
    int column = 0;
    const qsizetype lettersFrom = i;
    while (i < reference.size() && reference[i].toUpper() >= u'A' && reference[i].toUpper() <= u'Z') {
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        // Checked at each letter, so long input is refused before the int can overflow; "XFD"
        // gives 16384, the last column allowed.
        if (column > MaxColumns)
            return std::nullopt;
        ++i;
    }
    if (i == lettersFrom)
        return std::nullopt;
    if (i < reference.size() && reference[i] == u'$')
        ++i;
    const qsizetype digitsFrom = i;
    qint64 row = 0;
    while (i < reference.size() && isAsciiDigit(reference[i])) {
        row = row * 10 + (reference[i].unicode() - u'0');
        if (row > MaxRows)
            return std::nullopt;
        ++i;
    }
    if (i == digitsFrom || i != reference.size() || row < 1)
        return std::nullopt;
    return CellPosition{int(row), column};
}

// Decides whether setCell stores a number. It takes an optional minus, at least one digit, and
// optionally a separator with at least one digit after it. A plus sign, an exponent or a blank
// gives nullopt, so such input stays text. "-007.50" becomes "-7.5" and "-0.00" becomes "0".
std::optional<QString> plainNumber(QStringView text, QStringView decimalSeparator)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative)
        ++i;
    const qsizetype wholeFrom = i;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    QStringView whole = text.mid(wholeFrom, i - wholeFrom);
    if (whole.isEmpty())
        return std::nullopt;
    QStringView fraction;
    if (i < text.size()) {
        QStringView rest = text.mid(i);
        qsizetype separator = 0;
        // The dot is accepted beside the given separator, so with "," both "1,5" and "1.5" give
        // "1.5".
        if (rest.startsWith(u'.'))
            separator = 1;
        else if (!decimalSeparator.isEmpty() && rest.startsWith(decimalSeparator))
            separator = decimalSeparator.size();
        if (separator == 0)
            return std::nullopt;
        i += separator;
        const qsizetype fractionFrom = i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
        fraction = text.mid(fractionFrom, i - fractionFrom);
        if (fraction.isEmpty() || i != text.size())
            return std::nullopt;
    }
    // Stored as the spreadsheet would keep the value: no leading zeros, no trailing decimal
    // zeros, and no minus on zero.
    while (whole.size() > 1 && whole[0] == u'0')
        whole = whole.mid(1);
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    QString number = whole.toString();
    if (!fraction.isEmpty())
        number += u'.' + fraction.toString();
    if (negative && number != u"0")
        number.prepend(u'-');
    return number;
}

// The reverse of unescapeCellText. Control characters other than tab and newline are escaped, the
// carriage return among them, because XML parsers turn a bare one into a newline. An underscore
// that begins something shaped like an escape is escaped itself: a typed "_x0041_" is stored as
// "_x005F_x0041_" and reads back unchanged.
QString escapeCellText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF)
            out += QStringLiteral("_x") + QString::number(c, 16).toUpper().rightJustified(4, u'0') + u'_';
        else if (isEscapeAt(text, i))
            out += QStringLiteral("_x005F_");
        else
            out += text[i];
    }
    return out;
}

// ---- parts of the package ------------------------------------------------------------------

struct Part {
    std::string name;
    zip_int64_t index = -1;
    pugi::xml_document doc;
    // Set by edits; save passes over a part where this is still false.
    bool dirty = false;
    std::string saved;   // the bytes handed to the zip, alive until it is closed
};

// State shared by the workbook and its worksheets, which hold a plain pointer to it. The maps own
// their objects through unique_ptr, so references to a Part or Worksheet stay valid while more are
// added.
struct Workbook::Impl {
    QString path;
    // Null once saved, which requireOpen takes as closed.
    zip_t* zip = nullptr;
    std::map<std::string, std::unique_ptr<Part>> parts;
    Part* workbook = nullptr;
    struct SheetEntry {
        QString name;
        std::string part;
    };
    std::vector<SheetEntry> sheets;
    std::string sharedStringsPart;
    std::vector<QString> sharedStrings;
    bool sharedStringsRead = false;
    std::map<std::string, std::unique_ptr<Worksheet>> worksheets;
    QString decimalSeparator = QLocale().decimalPoint();

    [[noreturn]] void fail(const QString& what) const
    {
        throw Error(QStringLiteral("The workbook \"%1\" %2").arg(path, what));
    }

    void requireOpen() const
    {
        if (!zip)
            fail(QStringLiteral("is already saved and closed."));
    }

    // Returns the parsed part, reading it from the archive the first time only. Later callers get
    // the same tree, edits included. A part that is absent, unreadable or not well-formed throws.
    Part& part(const std::string& name)
    {
        auto found = parts.find(name);
        if (found != parts.end())
            return *found->second;
        const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
        if (index < 0)
            fail(QStringLiteral("has no part \"%1\".").arg(utf8(name.c_str())));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            fail(QStringLiteral("cannot read its part \"%1\".").arg(utf8(name.c_str())));
        std::string bytes(size_t(st.size), '\0');
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!file)
            fail(QStringLiteral("cannot read its part \"%1\": %2").arg(utf8(name.c_str()), utf8(zip_strerror(zip))));
        const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        if (read != zip_int64_t(bytes.size()))
            fail(QStringLiteral("cannot read its part \"%1\".").arg(utf8(name.c_str())));
        auto p = std::make_unique<Part>();
        p->name = name;
        p->index = index;
        // load_buffer copies the bytes, so the local buffer may go. The declaration is kept as a
        // node because save is told not to add one. Text made of blanks alone is kept where it is
        // an element's sole child, as in a cell that holds one space.
        const pugi::xml_parse_result parsed = p->doc.load_buffer(
            bytes.data(), bytes.size(),
            pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
        if (!parsed)
            fail(QStringLiteral("has a damaged part \"%1\": %2").arg(utf8(name.c_str()), utf8(parsed.description())));
        Part& result = *p;
        parts.emplace(name, std::move(p));
        return result;
    }

    // Target parts of the relationships of `source`, by type (the part after the last '/'
    // of the type) or by id.
    std::string relationshipTarget(const std::string& source, const char* attribute, const std::string& value,
                                   bool byTypeTail)
    {
        // Throws through part() when the source has no relationships part; a value that is not
        // found gives an empty string.
        Part& rels = part(relationshipsPartOf(source));
        for (pugi::xml_node r : rels.doc.document_element().children()) {
            if (!isNamed(r, "Relationship"))
                continue;
            const std::string v = r.attribute(attribute).value();
            // Just the tail of a type is compared, because the URI before it differs between the
            // strict and transitional forms of the format. The slash in front keeps a longer word
            // with the same ending from matching.
            if (byTypeTail ? endsWith(v, ("/" + value).c_str()) : v == value)
                return resolveTarget(source, r.attribute("Target").value());
        }
        return {};
    }

    // Runs when a cell that refers to shared text is first read. Each si adds one entry, even an
    // empty one, because cells refer to the texts by position.
    void readSharedStrings()
    {
        sharedStringsRead = true;
        if (sharedStringsPart.empty())
            return;
        for (pugi::xml_node si : part(sharedStringsPart).doc.document_element().children()) {
            if (!isNamed(si, "si"))
                continue;
            QString text;
            if (pugi::xml_node t = childNamed(si, "t"))
                text = utf8(t.text().get());
            // Rich text is split into runs, joined here without their formats. Phonetic hints also
            // hold t elements, but inside rPh, so looking at direct children leaves them out.
            for (pugi::xml_node run : si.children())
                if (isNamed(run, "r"))
                    text += utf8(childNamed(run, "t").text().get());
            sharedStrings.push_back(unescapeCellText(text));
        }
    }
};

// ---- worksheets ----------------------------------------------------------------------------

struct Worksheet::Impl {
    Workbook::Impl* book = nullptr;
    Part* part = nullptr;
    QString name;
    std::string prefix;
    pugi::xml_node sheetData;
    // Row elements by row number. rowNode must enter each row it makes, or the next write to that
    // row would make a second element for it.
    std::map<int, pugi::xml_node> rows;
    // The style of the columns min to max, both included.
    struct ColumnFormat {
        int min;
        int max;
        int style;
    };
    std::vector<ColumnFormat> columnFormats;

    std::string element(const char* local) const { return prefix + local; }

    // Must run before the other methods, which rely on the prefix, rows and column formats it
    // collects. The numbers it fills in do not mark the part dirty, so a sheet that is just read
    // is not rewritten.
    void load()
    {
        pugi::xml_node root = part->doc.document_element();
        prefix = prefixOf(root);
        sheetData = childNamed(root, "sheetData");
        // Sheets of other kinds, such as chart sheets, have no cells and end here.
        if (!sheetData)
            book->fail(QStringLiteral("has no cells part in its worksheet \"%1\".").arg(name));
        if (pugi::xml_node cols = childNamed(root, "cols"))
            for (pugi::xml_node col : cols.children())
                if (isNamed(col, "col"))
                    columnFormats.push_back({intAttribute(col, "min", 0), intAttribute(col, "max", 0),
                                             intAttribute(col, "style", 0)});
        // Row and cell numbers may be left out, meaning "the next one"; they are written in
        // here so that every later look-up can go by them.
        int lastRow = 0;
        for (pugi::xml_node row : sheetData.children()) {
            if (!isNamed(row, "row"))
                continue;
            const int r = intAttribute(row, "r", lastRow + 1);
            if (!row.attribute("r"))
                row.append_attribute("r").set_value(r);
            rows[r] = row;
            lastRow = r;
            int lastColumn = 0;
            for (pugi::xml_node c : row.children()) {
                if (!isNamed(c, "c"))
                    continue;
                const auto at = parseCellReference(utf8(c.attribute("r").value()));
                // After cells in A and C, one without a readable reference is taken to be in D.
                const int column = at ? at->column : lastColumn + 1;
                if (!at) {
                    c.remove_attribute("r");
                    c.prepend_attribute("r").set_value(cellReference(r, column).toUtf8().constData());
                }
                lastColumn = column;
            }
        }
    }

    // Gives the column alone, as the row is known from the row element. An unreadable reference
    // gives 0, which lies left of every real column.
    static int columnOf(pugi::xml_node c)
    {
        const auto at = parseCellReference(utf8(c.attribute("r").value()));
        return at ? at->column : 0;
    }

    // Walks from the right and stops at the first cell left of the wanted one, which relies on the
    // cells standing in column order. In a row with A, C and E, looking for D meets E, then C, and
    // gives a null node.
    pugi::xml_node findCell(int row, int column) const
    {
        auto r = rows.find(row);
        if (r == rows.end())
            return {};
        for (pugi::xml_node c = r->second.last_child(); c; c = c.previous_sibling()) {
            if (!isNamed(c, "c"))
                continue;
            const int at = columnOf(c);
            if (at == column)
                return c;
            if (at < column)
                break;
        }
        return {};
    }

    pugi::xml_node rowNode(int row)
    {
        // lower_bound finds the row itself or the next higher one, so with rows 1 and 5 a new row
        // 3 goes in front of 5. The format wants rows in ascending order.
        auto next = rows.lower_bound(row);
        if (next != rows.end() && next->first == row)
            return next->second;
        pugi::xml_node made = next == rows.end() ? sheetData.append_child(element("row").c_str())
                                                 : sheetData.insert_child_before(element("row").c_str(), next->second);
        made.append_attribute("r").set_value(row);
        rows.emplace(row, made);
        return made;
    }

    // A new cell takes over the look its place already had: the row's own format wins over the
    // column's, and 0 is the default style.
    int styleForNewCell(pugi::xml_node row, int column) const
    {
        if (row.attribute("customFormat").as_bool())
            return intAttribute(row, "s", 0);
        for (const ColumnFormat& f : columnFormats)
            if (column >= f.min && column <= f.max)
                return f.style;
        return 0;
    }

    // The cell's element, made in its place among its row's cells when it is new.
    pugi::xml_node cellNode(int row, int column)
    {
        pugi::xml_node r = rowNode(row);
        // The row's span of cells is only a hint for readers, and a stale one misleads them.
        r.remove_attribute("spans");
        pugi::xml_node before;   // the first cell to the right of `column`
        for (pugi::xml_node c = r.last_child(); c; c = c.previous_sibling()) {
            if (!isNamed(c, "c"))
                continue;
            const int at = columnOf(c);
            if (at == column)
                return c;
            if (at < column)
                break;
            before = c;
        }
        pugi::xml_node made;
        if (before) {
            made = r.insert_child_before(element("c").c_str(), before);
        } else {
            // The new cell goes right after the last one and not at the end of the row, so other
            // children that may follow the cells stay behind them. In a row without cells it goes
            // first.
            pugi::xml_node lastCell;
            for (pugi::xml_node c = r.last_child(); c && !lastCell; c = c.previous_sibling())
                if (isNamed(c, "c"))
                    lastCell = c;
            made = lastCell ? r.insert_child_after(element("c").c_str(), lastCell) : r.prepend_child(element("c").c_str());
        }
        made.append_attribute("r").set_value(cellReference(row, column).toUtf8().constData());
        if (const int style = styleForNewCell(r, column))
            made.append_attribute("s").set_value(style);
        return made;
    }

    // Removes the value in each form written or read here, along with its type, and keeps the
    // reference and the style, so the cell's format survives. setCell calls this before writing,
    // or an old formula would stay beside the new value.
    static void clearValue(pugi::xml_node c)
    {
        c.remove_attribute("t");
        for (pugi::xml_node n = c.first_child(); n;) {
            // Taken first, since n can no longer be asked for its sibling once removed.
            pugi::xml_node next = n.next_sibling();
            if (isNamed(n, "v") || isNamed(n, "f") || isNamed(n, "is"))
                c.remove_child(n);
            n = next;
        }
    }

    // Works out the used range from the cells present, empty formatted ones included. Cells in B2
    // and D7 give "B2:D7", a single cell gives its own reference, and a sheet without cells gives
    // "A1". A sheet that has no dimension element gets none.
    void updateDimension()
    {
        pugi::xml_node dimension = childNamed(part->doc.document_element(), "dimension");
        if (!dimension)
            return;
        // 0 means nothing found yet, as rows and columns start at 1.
        int top = 0, bottom = 0, left = 0, right = 0;
        for (const auto& [r, row] : rows) {
            for (pugi::xml_node c : row.children()) {
                if (!isNamed(c, "c"))
                    continue;
                const int column = columnOf(c);
                top = top ? std::min(top, r) : r;
                bottom = std::max(bottom, r);
                left = left ? std::min(left, column) : column;
                right = std::max(right, column);
            }
        }
        const QString ref = top == 0 ? QStringLiteral("A1")
                          : (top == bottom && left == right)
                              ? cellReference(top, left)
                              : cellReference(top, left) + u':' + cellReference(bottom, right);
        dimension.attribute("ref") ? dimension.attribute("ref").set_value(ref.toUtf8().constData())
                                   : dimension.append_attribute("ref").set_value(ref.toUtf8().constData());
    }
};

Worksheet::Worksheet(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Worksheet::~Worksheet() = default;

QString Worksheet::name() const { return d->name; }

// Stores the text as a number if plainNumber accepts it, otherwise as text inside the cell itself,
// so the shared texts need not change. Empty text clears an existing cell and creates none. The
// limits are checked before anything is touched. The change reaches the file with Workbook::save.
void Worksheet::setCell(int row, int column, const QString& text)
{
    d->book->requireOpen();
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        d->book->fail(QStringLiteral("has no cell at row %1, column %2 in \"%3\".").arg(row).arg(column).arg(d->name));
    d->part->dirty = true;
    if (text.isEmpty()) {
        if (pugi::xml_node c = d->findCell(row, column))
            Impl::clearValue(c);
        return;
    }
    pugi::xml_node c = d->cellNode(row, column);
    Impl::clearValue(c);
    // A cell without a type attribute holds a number, and clearValue has just removed that
    // attribute.
    if (const auto number = plainNumber(text, d->book->decimalSeparator)) {
        c.append_child(d->element("v").c_str()).text().set(number->toUtf8().constData());
        return;
    }
    c.append_attribute("t").set_value("inlineStr");
    pugi::xml_node t = c.append_child(d->element("is").c_str()).append_child(d->element("t").c_str());
    // Without this, readers drop blanks at either end of the text.
    if (text.front().isSpace() || text.back().isSpace())
        t.append_attribute("xml:space").set_value("preserve");
    t.text().set(escapeCellText(text).toUtf8().constData());
}

// A formula is looked for first and returned as its own text, not as its last result. A missing
// cell, or one that has a format but no value, gives a default Cell.
Cell Worksheet::cell(int row, int column) const
{
    pugi::xml_node c = d->findCell(row, column);
    if (!c)
        return {};
    const std::string type = c.attribute("t").value();
    if (pugi::xml_node f = childNamed(c, "f"))
        return {Cell::Kind::Formula, utf8(f.text().get())};
    if (type == "inlineStr") {
        pugi::xml_node is = childNamed(c, "is");
        QString text = utf8(childNamed(is, "t").text().get());
        for (pugi::xml_node run : is.children())
            if (isNamed(run, "r"))
                text += utf8(childNamed(run, "t").text().get());
        return {Cell::Kind::Text, unescapeCellText(text)};
    }
    pugi::xml_node v = childNamed(c, "v");
    if (!v)
        return {};
    const QString value = utf8(v.text().get());
    // The value is an index into the shared texts. They were unescaped when read, so the entry is
    // returned as it stands.
    if (type == "s") {
        if (!d->book->sharedStringsRead)
            d->book->readSharedStrings();
        const int index = value.toInt();
        if (index < 0 || size_t(index) >= d->book->sharedStrings.size())
            d->book->fail(QStringLiteral("refers to a missing shared text in \"%1\".").arg(d->name));
        return {Cell::Kind::Text, d->book->sharedStrings[size_t(index)]};
    }
    if (type == "str" || type == "e")
        return {Cell::Kind::Text, unescapeCellText(value)};
    // What is left comes back as a number, a boolean too, as its stored 1 or 0.
    return {Cell::Kind::Number, value};
}

// ---- the workbook --------------------------------------------------------------------------

Workbook::Workbook(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    int error = 0;
    // Without ZIP_CREATE, a path with no file is an error and not a new archive.
    d->zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!d->zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = utf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        d->fail(QStringLiteral("cannot be opened: %1").arg(why));
    }
    // The destructor does not run when the constructor throws, so the archive has to be let go
    // here.
    try {
        const std::string workbookPart = d->relationshipTarget("", "Type", "officeDocument", true);
        if (workbookPart.empty())
            d->fail(QStringLiteral("is not a spreadsheet: it names no workbook part."));
        d->workbook = &d->part(workbookPart);
        pugi::xml_node sheets = childNamed(d->workbook->doc.document_element(), "sheets");
        for (pugi::xml_node sheet : sheets.children()) {
            if (!isNamed(sheet, "sheet"))
                continue;
            std::string id;
            // The relationship id is the attribute with a namespace prefix, usually "r:id"; the
            // prefix may have another name, so just its presence is tested.
            for (pugi::xml_attribute a : sheet.attributes())
                if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0)
                    id = a.value();
            const std::string target = d->relationshipTarget(workbookPart, "Id", id, false);
            // A sheet whose relationship is not found is left out, so sheetNames does not list it.
            if (!target.empty())
                d->sheets.push_back({utf8(sheet.attribute("name").value()), target});
        }
        d->sharedStringsPart = d->relationshipTarget(workbookPart, "Type", "sharedStrings", true);
    } catch (...) {
        zip_discard(d->zip);
        d->zip = nullptr;
        throw;
    }
}

// Edits that were not saved are dropped. The archive is discarded while the parts still exist,
// because sources already handed to it point into their saved bytes.
Workbook::~Workbook()
{
    d->worksheets.clear();
    if (d->zip)
        zip_discard(d->zip);
}

QString Workbook::path() const { return d->path; }

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto& s : d->sheets)
        names << s.name;
    return names;
}

// Finds the sheet without regard to case and loads it on the first request. Later requests return
// the same object, so a caller may hold the reference as long as the workbook lives.
Worksheet& Workbook::worksheet(const QString& name)
{
    d->requireOpen();
    for (const auto& s : d->sheets) {
        if (s.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        auto& loaded = d->worksheets[s.part];
        if (!loaded) {
            auto impl = std::make_unique<Worksheet::Impl>();
            impl->book = d.get();
            impl->part = &d->part(s.part);
            impl->name = s.name;
            impl->load();
            loaded.reset(new Worksheet(std::move(impl)));
        }
        return *loaded;
    }
    d->fail(QStringLiteral("has no worksheet \"%1\".").arg(name));
}

void Workbook::setDecimalSeparator(const QString& separator) { d->decimalSeparator = separator; }
QString Workbook::decimalSeparator() const { return d->decimalSeparator; }

// Asks the spreadsheet program to work out the formulas when it opens the file, since setCell does
// not update the stored results of formulas that depend on a changed cell.
void Workbook::setRecalculateOnOpen()
{
    d->requireOpen();
    pugi::xml_node root = d->workbook->doc.document_element();
    pugi::xml_node calcPr = childNamed(root, "calcPr");
    if (!calcPr) {
        // Its place in the workbook part is fixed: after these, before everything else.
        static const char* const before[] = {"fileVersion",  "fileSharing",    "workbookPr",
                                             "workbookProtection", "bookViews", "sheets",
                                             "functionGroups", "externalReferences", "definedNames"};
        // Ends as the last child that is one of those names; with none present, calcPr goes first.
        pugi::xml_node after;
        for (pugi::xml_node n : root.children())
            for (const char* name : before)
                if (isNamed(n, name))
                    after = n;
        const std::string element = prefixOf(root) + "calcPr";
        calcPr = after ? root.insert_child_after(element.c_str(), after) : root.prepend_child(element.c_str());
    }
    if (pugi::xml_attribute a = calcPr.attribute("fullCalcOnLoad"))
        a.set_value("1");
    else
        calcPr.append_attribute("fullCalcOnLoad").set_value("1");
    d->workbook->dirty = true;
}

// A missing element or attribute reads as false.
bool Workbook::recalculatesOnOpen() const
{
    return childNamed(d->workbook->doc.document_element(), "calcPr").attribute("fullCalcOnLoad").as_bool();
}

// The file itself is written by zip_close at the end, so a failure before that leaves it as it
// was. The ranges are updated first, because that changes the trees about to be serialised.
void Workbook::save()
{
    d->requireOpen();
    for (auto& [part, sheet] : d->worksheets)
        if (d->parts[part]->dirty)
            sheet->d->updateDimension();
    for (auto& [name, part] : d->parts) {
        if (!part->dirty)
            continue;
        StringWriter writer;
        part->doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        // The zip source does not copy these bytes and zip_close reads them, so they are moved
        // into the Part, which outlives the call.
        part->saved = std::move(writer.out);
        zip_source_t* source = zip_source_buffer(d->zip, part->saved.data(), part->saved.size(), 0);
        // Once the replacement succeeds the archive owns the source; after a failure it is still
        // ours to free.
        if (!source || zip_file_replace(d->zip, zip_uint64_t(part->index), source, ZIP_FL_ENC_UTF_8) != 0) {
            if (source)
                zip_source_free(source);
            d->fail(QStringLiteral("cannot take the new part \"%1\": %2").arg(utf8(name.c_str()), utf8(zip_strerror(d->zip))));
        }
    }
    // A failed close leaves the archive open, so it must be discarded.
    if (zip_close(d->zip) != 0) {
        const QString why = utf8(zip_strerror(d->zip));
        zip_discard(d->zip);
        d->zip = nullptr;
        d->fail(QStringLiteral("could not be written: %1").arg(why));
    }
    d->zip = nullptr;
}

} // namespace xlsx
