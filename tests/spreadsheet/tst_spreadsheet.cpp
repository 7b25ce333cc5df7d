// The xlsx writer on small workbooks made here: cells land where they belong, in the order the
// file format requires, as numbers or texts, and what the writer does not touch stays as it was.
// The saved parts are read back raw, with libzip and pugixml, not through the writer.

#include "platform/spreadsheet/Workbook.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <string>

using xlsx::Cell;

namespace {

using Parts = std::map<std::string, std::string>;

// The fixtures build their XML from these three. relNs serves twice: as the namespace of the r:id
// attributes in the workbook part, and as the stem of each relationship's Type. pkgRelNs is the
// namespace of the .rels files themselves.
const std::string mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string pkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// Builds one entry of a .rels part. The type is the short last segment, joined to relNs here:
// "styles" becomes relNs + "/styles". Nothing is escaped, so arguments must already be fit for an
// XML attribute.
std::string relationship(const std::string& id, const std::string& type, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + relNs + "/" + type + "\" Target=\"" + target + "\"/>";
}

// A workbook of two sheets, "Data" and "Other", in the form spreadsheet programs save: default
// namespace, relative targets, a shared string table, column and row formats.
Parts plainWorkbook()
{
    // Many tests spell out this content in their expectations: only rows 2 and 5 exist, B2 and D2
    // leave a gap at C2, and there is no calcPr between definedNames and extLst. Changing a cell,
    // a style or a sheet name here means revisiting those tests. Relative targets resolve against
    // the folder of the part that owns them, so "worksheets/sheet1.xml" is
    // xl/worksheets/sheet1.xml. Ids are local to their .rels file, which is why rId1 can occur in
    // both.
    return {
        {"[Content_Types].xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + pkgRelNs + "\">"
                        + relationship("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs
             + "\"><workbookPr/><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
               "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
               "<definedNames><definedName name=\"Top\">Data!$A$1</definedName></definedNames>"
               "<extLst/></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + pkgRelNs + "\">"
             + relationship("rId1", "worksheet", "worksheets/sheet1.xml")
             + relationship("rId2", "worksheet", "worksheets/sheet2.xml")
             + relationship("rId3", "sharedStrings", "sharedStrings.xml")
             + relationship("rId4", "styles", "styles.xml") + "</Relationships>"},
        {"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + mainNs
                                     + "\" count=\"2\" uniqueCount=\"2\"><si><t>Shared one</t></si>"
                                       "<si><r><t>Run </t></r><r><t>two</t></r></si></sst>"},
        {"xl/styles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + mainNs + "\"/>"},
        // Column C to E formatted with style 7; row 5 formatted with style 3; B2 a shared
        // string with style 2, D2 a formula, A5 a number.
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet xmlns=\"" + mainNs + "\" xmlns:r=\""
             + relNs
             + "\"><dimension ref=\"A2:D5\"/><cols><col min=\"3\" max=\"5\" width=\"12\" style=\"7\"/></cols>"
               "<sheetData><row r=\"2\" spans=\"2:4\"><c r=\"B2\" s=\"2\" t=\"s\"><v>1</v></c>"
               "<c r=\"D2\"><f>1+1</f><v>2</v></c></row>"
               "<row r=\"5\" s=\"3\" customFormat=\"1\"><c r=\"A5\"><v>42</v></c></row></sheetData>"
               "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
               "</worksheet>"},
        {"xl/worksheets/sheet2.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + mainNs
                                         + "\"><sheetData/></worksheet>"},
    };
}

// The same kind of workbook written with a prefixed namespace, absolute targets, rows and
// cells without their numbers, and a calculation element already there.
Parts prefixedWorkbook()
{
    // The relationship prefix is rel: instead of the usual r:, so a reader has to go by namespace
    // or local name, not by a fixed prefix. The sheet's target takes a detour:
    // /book/sheets/../sheets/one.xml has to resolve to book/sheets/one.xml. Without r attributes,
    // the two cells are A1 and B1 by their order alone.
    return {
        {"_rels/.rels", "<Relationships xmlns=\"" + pkgRelNs + "\">"
                            + relationship("rId1", "officeDocument", "/book/main.xml") + "</Relationships>"},
        {"book/main.xml", "<x:workbook xmlns:x=\"" + mainNs + "\" xmlns:rel=\"" + relNs
                              + "\"><x:sheets><x:sheet name=\"Only Sheet\" sheetId=\"1\" rel:id=\"s1\"/></x:sheets>"
                                "<x:calcPr calcId=\"1\"/></x:workbook>"},
        {"book/_rels/main.xml.rels", "<Relationships xmlns=\"" + pkgRelNs + "\">"
                                         + relationship("s1", "worksheet", "/book/sheets/../sheets/one.xml")
                                         + "</Relationships>"},
        {"book/sheets/one.xml", "<x:worksheet xmlns:x=\"" + mainNs
                                    + "\"><x:sheetData><x:row><x:c t=\"inlineStr\"><x:is><x:t>first</x:t></x:is></x:c>"
                                      "<x:c><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>"},
    };
}

// Writes each entry of the map as one file of a new archive, in the map's sorted name order. It
// returns void because QVERIFY and QCOMPARE leave the function with a plain return when they fail.
void writeZip(const QString& path, const Parts& parts)
{
    int error = 0;
    // ZIP_TRUNCATE drops whatever archive is already at the path, so the result holds exactly the
    // given parts. encodeName turns the path into the 8-bit form the file system functions take.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(zip);
    for (const auto& [name, text] : parts) {
        // The last argument, 0, leaves the buffer owned by the caller, and libzip reads it only
        // when the archive is closed. The strings in `parts` must therefore stay alive and
        // unchanged until zip_close returns; iterating by reference, not over copies, ensures
        // that.
        zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
        QVERIFY(zip_file_add(zip, name.c_str(), source, 0) >= 0);
    }
    // The file is written here and not by the adds above, so this result is what tells whether the
    // archive exists on disk.
    QCOMPARE(zip_close(zip), 0);
}

// Unpacks every entry into memory, keyed by its full name in the archive. An archive that cannot
// be opened gives an empty map, and a test then fails at its first parts.at(), which throws for a
// name that is not there.
std::map<std::string, std::string> readZip(const QString& path)
{
    std::map<std::string, std::string> parts;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        // st.size is the uncompressed size, so the buffer takes the whole entry in one read.
        std::string bytes(size_t(st.size), '\0');
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        parts[st.name] = bytes;
    }
    // Discarding closes the archive without writing anything back, which suits a handle that was
    // only read from.
    zip_discard(zip);
    return parts;
}

// The cells of a saved sheet part in document order: reference, type, style, the value text
// (the <v>, or the inline string's <t>), and the <t>'s xml:space.
struct RawCell {
    // The fields hold attribute text as it stands in the file, and a missing attribute reads as an
    // empty string. An empty type is therefore what a plain number cell shows, since the format
    // treats a cell without t as a number.
    QString ref;
    QString type;
    QString style;
    QString value;
    QString space;
};
// What the tests check of a sheet part's layout. The cells of all rows sit in one flat list, so
// their order across rows can be compared in one go.
struct RawSheet {
    // One entry for each row element, in document order, including rows that hold no cells; a row
    // without an r attribute counts as 0.
    QList<int> rowNumbers;
    QList<RawCell> cells;
    QString dimension;
};

// Strips a namespace prefix by taking the last field between colons: "x:row" gives "row", and
// "row" stays "row". This lets the same reading code serve both fixtures.
QString localOf(const char* name)
{
    const QString n = QString::fromUtf8(name);
    return n.section(u':', -1);
}

// The first child element with the given local name, whatever its prefix. If there is none the
// result is a null node, on which pugixml calls are harmless and give empty results, so lookups
// can be chained without checks in between.
pugi::xml_node child(pugi::xml_node parent, const char* local)
{
    for (pugi::xml_node n : parent.children())
        if (localOf(n.name()) == QLatin1String(local))
            return n;
    return {};
}

// Reads a sheet part as it stands, without resolving shared strings or undoing escapes: the
// fixture's B2 comes out with type "s" and value "1", the index into the string table. Text that
// does not parse gives an empty sheet, which then fails the comparisons made on it.
RawSheet rawSheet(const std::string& xml)
{
    RawSheet sheet;
    pugi::xml_document doc;
    // pugixml drops text made of blanks alone by default. The extra flag keeps it where it is the
    // only content of its element, so a text of nothing but blanks would still be seen as written.
    if (!doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single))
        return sheet;
    sheet.dimension = QString::fromUtf8(child(doc.document_element(), "dimension").attribute("ref").value());
    for (pugi::xml_node row : child(doc.document_element(), "sheetData").children()) {
        sheet.rowNumbers << row.attribute("r").as_int();
        for (pugi::xml_node c : row.children()) {
            RawCell cell{QString::fromUtf8(c.attribute("r").value()), QString::fromUtf8(c.attribute("t").value()),
                         QString::fromUtf8(c.attribute("s").value()), {}, {}};
            if (pugi::xml_node v = child(c, "v"))
                cell.value = QString::fromUtf8(v.text().get());
            // Inline strings keep their text in <is><t> and not in <v>. Where a cell has no <is>,
            // the inner lookup gives a null node and the branch is skipped, leaving the value
            // taken from <v>.
            if (pugi::xml_node t = child(child(c, "is"), "t")) {
                cell.value = QString::fromUtf8(t.text().get());
                cell.space = QString::fromUtf8(t.attribute("xml:space").value());
            }
            sheet.cells << cell;
        }
    }
    return sheet;
}

// Only the references, in document order, so that a comparison with a list checks presence,
// absence and order of cells at once.
QStringList refs(const RawSheet& sheet)
{
    QStringList r;
    for (const RawCell& c : sheet.cells)
        r << c.ref;
    return r;
}

// Returns the first cell with that reference, or null if the sheet has none. The pointer leads
// into sheet.cells, so the RawSheet has to be a named variable that outlives its use, not a
// temporary.
const RawCell* findRaw(const RawSheet& sheet, const QString& ref)
{
    for (const RawCell& c : sheet.cells)
        if (c.ref == ref)
            return &c;
    return nullptr;
}

} // namespace

// Each private slot is a test of its own, and a slot ending in _data supplies the rows for the
// slot named without that ending. The tests share only the temporary folder and the file counter;
// each makes its own workbook file, so they do not depend on the order they run in.
class TestSpreadsheet : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up before each use, giving book1.xlsx, book2.xlsx and so on. A data-driven test runs
    // once per row, so a fixed name would be reused within a single test.
    int m_files = 0;

    // A fresh file holding `parts`.
    QString workbookFile(const Parts& parts)
    {
        const QString path = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(++m_files));
        writeZip(path, parts);
        return path;
    }

private slots:
    // Qt Test runs this before all the others. If the folder is not valid, the failure here stops
    // the run before any test tries to write into it. The C locale as default keeps results from
    // following the regional settings of the machine.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLocale::setDefault(QLocale::c());
    }

    // ---- addresses --------------------------------------------------------------------------

    void columnNames_data()
    {
        // Column names count in base 26 with digits from 1 to 26 and no zero, so the risky places
        // are where a letter rolls over. 52 is 1*26 + 26, "AZ"; 702 is 26*26 + 26, "ZZ", and 703
        // starts on three letters. XFD is 24*676 + 6*26 + 4 = 16384.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 1 << "A";
        QTest::newRow("last single") << 26 << "Z";
        QTest::newRow("first double") << 27 << "AA";
        QTest::newRow("AZ") << 52 << "AZ";
        QTest::newRow("BA") << 53 << "BA";
        QTest::newRow("grid column 22") << 23 << "W";
        QTest::newRow("last double") << 702 << "ZZ";
        QTest::newRow("first triple") << 703 << "AAA";
        QTest::newRow("last column") << 16384 << "XFD";
    }
    void columnNames()
    {
        // Each row is checked in both directions: number to name, name to number through a full
        // reference, and back to the same reference. The row 17 is arbitrary and shows that
        // letters and digits are split at the right place.
        QFETCH(int, column);
        QFETCH(QString, name);
        QCOMPARE(xlsx::columnName(column), name);
        const auto parsed = xlsx::parseCellReference(name + QStringLiteral("17"));
        QVERIFY(parsed);
        QCOMPARE(parsed->column, column);
        QCOMPARE(parsed->row, 17);
        QCOMPARE(xlsx::cellReference(17, column), name + QStringLiteral("17"));
    }

    void referencesThatAreNotCells_data()
    {
        QTest::addColumn<QString>("reference");
        // XFE1 and A1048577 are well formed but lie one past the last column and the last row, so
        // the parser has to check the range as well as the shape. "A0" fails because rows count
        // from 1, and "Ä1" because only the letters A to Z name columns.
        for (const char* r : {"", "12", "A", "A0", "A1B", "XFE1", "A1048577", "1A", "A-1", "$", "A 1", "Ä1"})
            QTest::newRow(r[0] ? r : "empty") << QString::fromUtf8(r);
    }
    void referencesThatAreNotCells()
    {
        QFETCH(QString, reference);
        QVERIFY(!xlsx::parseCellReference(reference));
    }

    void absoluteReference()
    {
        // Dollar signs before the column and the row are accepted and carry no meaning for the
        // position. AB is 1*26 + 2 = 28, and 1048576 is the last row, still inside the sheet.
        const auto at = xlsx::parseCellReference(u"$AB$1048576");
        QVERIFY(at);
        QCOMPARE(at->column, 28);
        QCOMPARE(at->row, 1048576);
    }

    // ---- numbers and texts ------------------------------------------------------------------

    void plainNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("stored");   // empty: stays a text
        // These rows set two rules. A text counts as a number only in its plainest form: an
        // optional minus, digits, and optionally a separator followed by more digits. The result
        // is then brought to one spelling, with '.', without surplus zeros at either end and
        // without a sign on zero.
        QTest::newRow("whole") << "1500" << "." << "1500";
        QTest::newRow("negative") << "-12.5" << "." << "-12.5";
        QTest::newRow("zero") << "0" << "." << "0";
        QTest::newRow("smallest amount") << "0.0001" << "." << "0.0001";
        QTest::newRow("large amount") << "899999999.99" << "." << "899999999.99";
        QTest::newRow("locale comma") << "-12,5" << "," << "-12.5";
        // The point is accepted beside the given separator, but not the other way round: a comma
        // under "." stays a text, as the next row shows.
        QTest::newRow("point in a comma locale") << "12.5" << "," << "12.5";
        QTest::newRow("comma in a point locale") << "12,5" << "." << "";
        QTest::newRow("leading zeros") << "007" << "." << "7";
        QTest::newRow("trailing decimal zeros") << "1.500" << "." << "1.5";
        QTest::newRow("all decimal zeros") << "3.00" << "." << "3";
        QTest::newRow("minus zero") << "-0.0" << "." << "0";
        // A double keeps about 17 significant digits, so converting this one and back would change
        // it. That it comes out digit for digit means the number has to be handled as text.
        QTest::newRow("more digits than a double keeps") << "12345678901234567890.123" << "."
                                                         << "12345678901234567890.123";
        QTest::newRow("empty") << "" << "." << "";
        QTest::newRow("minus alone") << "-" << "." << "";
        QTest::newRow("no decimals after the point") << "1." << "." << "";
        QTest::newRow("no digit before the point") << ".5" << "." << "";
        QTest::newRow("plus sign") << "+1" << "." << "";
        QTest::newRow("exponent") << "1e5" << "." << "";
        QTest::newRow("leading blank") << " 1" << "." << "";
        QTest::newRow("trailing blank") << "1 " << "." << "";
        QTest::newRow("grouping") << "1,000.00" << "." << "";
        QTest::newRow("two points") << "1.2.3" << "." << "";
        // These characters are digits to Unicode-aware checks such as QChar::isDigit, yet they
        // cannot stand in a stored number, so only 0 to 9 may pass.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢") << "." << "";
        QTest::newRow("time") << "12:30" << "." << "";
        QTest::newRow("account number") << "100.38000.1" << "." << "";
    }
    void plainNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, stored);
        const auto number = xlsx::plainNumber(text, separator);
        // An empty `stored` cannot be mistaken for a real result, because no accepted number has
        // an empty spelling. value_or supplies the wrongly accepted text for the failure message.
        if (stored.isEmpty()) {
            QVERIFY2(!number, qPrintable(number.value_or(QString())));
        } else {
            QVERIFY(number);
            QCOMPARE(*number, stored);
        }
    }

    void cellTextEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // Markup characters pass through unchanged. This function only deals with characters XML
        // cannot carry and with the _xHHHH_ notation; escaping & and < is left to the XML output,
        // and doing it here too would escape them twice.
        QTest::newRow("plain") << "Cash & <bank> \"main\"" << "Cash & <bank> \"main\"";
        // The literal is in two pieces because a hex escape swallows every hex digit after it:
        // "\x01b" would be the single character 0x1B.
        QTest::newRow("control character") << QStringLiteral("a\x01" "b") << "a_x0001_b";
        // An XML parser turns a raw carriage return and line feed into a line feed alone, so the
        // carriage return survives only in escaped form.
        QTest::newRow("carriage return") << QStringLiteral("a\r\nb") << "a_x000D_\nb";
        QTest::newRow("tab and line feed kept") << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
        // A text that already looks like an escape would be decoded to "A" on reading. Escaping
        // its first underscore as _x005F_ makes it read back as typed.
        QTest::newRow("literal escape") << "_x0041_" << "_x005F_x0041_";
        QTest::newRow("lower-case hex escape") << "a_x00e9_" << "a_x005F_x00e9_";
        // An escape needs exactly four hex digits between "_x" and "_". G is not a hex digit and
        // "12" is too short, so neither text is ambiguous and both stay as they are.
        QTest::newRow("not an escape") << "_x00G1_ and _x12_" << "_x00G1_ and _x12_";
        QTest::newRow("non-character") << QString(QChar(0xFFFF)) << "_xFFFF_";
    }
    void cellTextEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(xlsx::escapeCellText(text), escaped);
    }

    // ---- writing cells ----------------------------------------------------------------------

    // Cells written in any order end up in row order, and in column order within a row, among
    // the cells that were there; a row's stale span goes.
    void cellsKeepTheirOrder()
    {
        // The inner block destroys the workbook before the file is read back, so the checks see
        // what save() left on disk. The other writing tests are built the same way.
        const QString path = workbookFile(plainWorkbook());
        {
            xlsx::Workbook book(path);
            xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Data"));
            // The calls jump back and forth on purpose, so that cells go in before, between and
            // after existing ones, in rows that exist and in rows that have to be made.
            sheet.setCell(9, 1, QStringLiteral("last row"));
            sheet.setCell(2, 6, QStringLiteral("right of D2"));
            sheet.setCell(2, 1, QStringLiteral("left of B2"));
            sheet.setCell(2, 3, QStringLiteral("between B2 and D2"));
            sheet.setCell(1, 2, QStringLiteral("first row"));
            sheet.setCell(3, 2, QStringLiteral("between rows"));
            sheet.setCell(5, 2, QStringLiteral("beside A5"));
            book.save();
        }
        const auto parts = readZip(path);
        const RawSheet raw = rawSheet(parts.at("xl/worksheets/sheet1.xml"));
        QCOMPARE(raw.rowNumbers, (QList<int>{1, 2, 3, 5, 9}));
        QCOMPARE(refs(raw), (QStringList{"B1", "A2", "B2", "C2", "D2", "F2", "B3", "A5", "B5", "A9"}));
        // The dimension is the box around all cells, not a pair of existing ones: A1 was never
        // written, but A2 gives the first column and B1 the first row, while F2 and A9 give the
        // far corner. The fixture's A2:D5 had to grow on both ends.
        QCOMPARE(raw.dimension, QStringLiteral("A1:F9"));
        // The fixture's row 2 says spans="2:4", which no longer holds once A2 and F2 are there.
        QVERIFY(parts.at("xl/worksheets/sheet1.xml").find("spans=") == std::string::npos);
        // The element after sheetData is still after it.
        const std::string& xml = parts.at("xl/worksheets/sheet1.xml");
        QVERIFY(xml.find("</sheetData><pageMargins") != std::string::npos);
    }

    // A plain number is stored as a number, with '.', whatever separator the text used; every
    // other text as an inline string that reads back exactly.
    void numbersAndTexts_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("stored");
        QTest::newRow("amount") << "." << "-12.5" << true << "-12.5";
        QTest::newRow("amount in a comma locale") << "," << "899999999,99" << true << "899999999.99";
        QTest::newRow("object number") << "." << "38000" << true << "38000";
        QTest::newRow("quotes and ampersand") << "." << "Smith & \"Sons\" 'Ltd'" << false << "Smith & \"Sons\" 'Ltd'";
        QTest::newRow("angle brackets") << "." << "<b>not bold</b> & a<b" << false << "<b>not bold</b> & a<b";
        QTest::newRow("non-Latin letters") << "." << QString::fromUtf8("Ωmega Ωφ — Кирилл 日本語 ä") << false
                                           << QString::fromUtf8("Ωmega Ωφ — Кирилл 日本語 ä");
        QTest::newRow("letters outside the basic plane") << "." << QString::fromUtf8("𝄞 music") << false
                                                         << QString::fromUtf8("𝄞 music");
        QTest::newRow("blanks at both ends") << "." << "  padded  " << false << "  padded  ";
        QTest::newRow("line break inside") << "." << "two\nlines" << false << "two\nlines";
        QTest::newRow("control character") << "." << QStringLiteral("bell\x07") << false << "bell_x0007_";
        QTest::newRow("literal escape") << "." << "_x0041_" << false << "_x005F_x0041_";
        QTest::newRow("comma number in a point locale") << "." << "12,5" << false << "12,5";
        QTest::newRow("decimal zeros dropped") << "." << "100.38000" << true << "100.38";
    }
    void numbersAndTexts()
    {
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(QString, stored);
        const QString path = workbookFile(plainWorkbook());
        {
            xlsx::Workbook book(path);
            book.setDecimalSeparator(separator);
            // B7 lies in a row the fixture does not have and in a column without a format, so type
            // and value come from the text and the separator alone.
            book.worksheet(QStringLiteral("Data")).setCell(7, 2, text);
            book.save();
        }
        const std::string xml = readZip(path).at("xl/worksheets/sheet1.xml");
        const RawSheet raw = rawSheet(xml);
        const RawCell* cell = findRaw(raw, QStringLiteral("B7"));
        QVERIFY(cell);
        QCOMPARE(cell->type, number ? QString() : QStringLiteral("inlineStr"));
        QCOMPARE(cell->value, stored);
        // Blanks at either end may be dropped by a reader unless xml:space="preserve" is set. A
        // line break inside a text needs no such mark, as the "line break inside" row checks.
        const bool edgeBlank = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
        QCOMPARE(cell->space, edgeBlank ? QStringLiteral("preserve") : QString());
        // Markup characters never reach the part unescaped.
        if (text.contains(u'<'))
            QVERIFY(xml.find("<b>not") == std::string::npos);

        // A second workbook on the saved file checks the reading side: escapes are undone, so a
        // text comes back as given and not as stored. The sheet is asked for as "data" to show
        // that case does not matter in names.
        xlsx::Workbook again(path);
        const Cell read = again.worksheet(QStringLiteral("data")).cell(7, 2);
        QCOMPARE(int(read.kind), int(number ? Cell::Kind::Number : Cell::Kind::Text));
        QCOMPARE(read.value, number ? stored : text);
    }

    // A new cell takes its row's format when the row has one, else its column's; a cell that
    // was there keeps its own, and loses its formula and shared text when written over.
    void formatsAndOverwrites()
    {
        const QString path = workbookFile(plainWorkbook());
        {
            xlsx::Workbook book(path);
            xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Data"));
            sheet.setCell(8, 4, QStringLiteral("1"));      // column D: style 7
            sheet.setCell(8, 6, QStringLiteral("2"));      // column F: none
            // Column D has style 7 and row 5 has style 3, so this cell is where the two compete.
            sheet.setCell(5, 4, QStringLiteral("3"));      // row 5 formatted: style 3
            sheet.setCell(2, 2, QStringLiteral("4"));      // shared text with style 2
            sheet.setCell(2, 4, QStringLiteral("five"));   // formula
            book.save();
        }
        const RawSheet raw = rawSheet(readZip(path).at("xl/worksheets/sheet1.xml"));
        QCOMPARE(findRaw(raw, "D8")->style, QStringLiteral("7"));
        QCOMPARE(findRaw(raw, "F8")->style, QString());
        QCOMPARE(findRaw(raw, "D5")->style, QStringLiteral("3"));
        QCOMPARE(findRaw(raw, "B2")->style, QStringLiteral("2"));
        // The old type "s" has to go along with the old value. Left in place, the 4 would be taken
        // for an index into the shared string table.
        QCOMPARE(findRaw(raw, "B2")->type, QString());
        QCOMPARE(findRaw(raw, "B2")->value, QStringLiteral("4"));
        QCOMPARE(findRaw(raw, "D2")->type, QStringLiteral("inlineStr"));
        QCOMPARE(findRaw(raw, "D2")->value, QStringLiteral("five"));
        const std::string xml = readZip(path).at("xl/worksheets/sheet1.xml");
        // D2 held the only formula of the sheet, so none may be left once it is overwritten.
        QVERIFY(xml.find("<f>") == std::string::npos);
    }

    // An empty text leaves a cell without a value: an existing cell keeps only its place and
    // format, and no cell is made where there was none.
    void emptyTextLeavesNoValue()
    {
        const QString path = workbookFile(plainWorkbook());
        {
            xlsx::Workbook book(path);
            xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Data"));
            sheet.setCell(2, 2, QString());
            sheet.setCell(5, 1, QString());
            // F6 is in a row that does not exist either. The row numbers checked below show that
            // not even an empty row 6 is made for it.
            sheet.setCell(6, 6, QString());
            book.save();
        }
        xlsx::Workbook book(path);
        xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Data"));
        QCOMPARE(int(sheet.cell(2, 2).kind), int(Cell::Kind::Empty));
        QCOMPARE(int(sheet.cell(5, 1).kind), int(Cell::Kind::Empty));
        // D2 was not written to, so its formula has to survive the edits around it.
        QCOMPARE(int(sheet.cell(2, 4).kind), int(Cell::Kind::Formula));
        const RawSheet raw = rawSheet(readZip(path).at("xl/worksheets/sheet1.xml"));
        QCOMPARE(raw.rowNumbers, (QList<int>{2, 5}));
        QCOMPARE(findRaw(raw, "B2")->style, QStringLiteral("2"));
    }

    void readsWhatOthersWrote()
    {
        xlsx::Workbook book(workbookFile(plainWorkbook()));
        xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Data"));
        // B2 stores index 1, the second entry of the string table, which is split into the
        // formatted runs "Run " and "two". The value joins the runs, keeping the blank at the end
        // of the first.
        QCOMPARE(sheet.cell(2, 2).value, QStringLiteral("Run two"));
        QCOMPARE(int(sheet.cell(2, 2).kind), int(Cell::Kind::Text));
        // For a formula cell the value is the formula's text, not the result 2 stored beside it.
        QCOMPARE(sheet.cell(2, 4).value, QStringLiteral("1+1"));
        QCOMPARE(int(sheet.cell(2, 4).kind), int(Cell::Kind::Formula));
        QCOMPARE(sheet.cell(5, 1).value, QStringLiteral("42"));
        QCOMPARE(int(sheet.cell(5, 1).kind), int(Cell::Kind::Number));
        QCOMPARE(int(sheet.cell(1, 1).kind), int(Cell::Kind::Empty));
        QCOMPARE(book.sheetNames(), (QStringList{"Data", "Other"}));
    }

    // A workbook in another namespace form: prefixed elements, absolute and roundabout targets,
    // rows and cells without their numbers.
    void prefixedWorkbook()
    {
        // The leading :: is needed because this method has the same name as the fixture function
        // and hides it inside the class.
        const QString path = workbookFile(::prefixedWorkbook());
        {
            xlsx::Workbook book(path);
            QCOMPARE(book.sheetNames(), QStringList{"Only Sheet"});
            xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("only sheet"));
            QCOMPARE(sheet.cell(1, 1).value, QStringLiteral("first"));
            QCOMPARE(sheet.cell(1, 2).value, QStringLiteral("2"));
            // Column 4 is written before column 3, so the new cells have to find their place among
            // cells whose position was only implied by order.
            sheet.setCell(1, 4, QStringLiteral("fourth"));
            sheet.setCell(1, 3, QStringLiteral("3.25"));
            sheet.setCell(2, 1, QStringLiteral("next row"));
            book.setRecalculateOnOpen();
            book.save();
        }
        const auto parts = readZip(path);
        const std::string& xml = parts.at("book/sheets/one.xml");
        // New elements have to carry the x: prefix. Without it they would be outside the
        // spreadsheet namespace, and readers would not take them for rows and cells.
        QVERIFY(xml.find("<c ") == std::string::npos);
        QVERIFY(xml.find("<row ") == std::string::npos);
        // A1 and B1 had no reference in the fixture; after the save they have one.
        QCOMPARE(refs(rawSheet(xml)), (QStringList{"A1", "B1", "C1", "D1", "A2"}));
        // The element that was there gains the attribute and keeps its calcId; no second one is
        // added.
        QVERIFY(parts.at("book/main.xml").find("<x:calcPr calcId=\"1\" fullCalcOnLoad=\"1\"/>") != std::string::npos);

        xlsx::Workbook again(path);
        QCOMPARE(again.worksheet(QStringLiteral("Only Sheet")).cell(1, 3).value, QStringLiteral("3.25"));
        QVERIFY(again.recalculatesOnOpen());
    }

    // The calculation element is made in its fixed place when the workbook has none.
    void recalculationFlag()
    {
        const QString path = workbookFile(plainWorkbook());
        {
            xlsx::Workbook book(path);
            QVERIFY(!book.recalculatesOnOpen());
            book.setRecalculateOnOpen();
            book.save();
        }
        const std::string xml = readZip(path).at("xl/workbook.xml");
        // The format fixes the order of the workbook's child elements, with calcPr after
        // definedNames and before extLst. Appending it at the end would break that order.
        QVERIFY2(xml.find("</definedNames><calcPr fullCalcOnLoad=\"1\"/><extLst/>") != std::string::npos, xml.c_str());
        // rfind with position 0 can only match at the very start, so this checks that the XML
        // declaration is kept, standalone included.
        QVERIFY(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0) == 0);
        // The new element closes itself and so names calcPr once; a duplicate would raise the
        // count.
        QCOMPARE(QString::fromStdString(xml).count(QStringLiteral("calcPr")), 1);
    }

    // Parts the writer did not change keep their bytes; so do the other files of the package.
    void untouchedPartsStay()
    {
        const Parts before = plainWorkbook();
        const QString path = workbookFile(before);
        {
            xlsx::Workbook book(path);
            book.worksheet(QStringLiteral("Data")).setCell(1, 1, QStringLiteral("x"));
            book.save();
        }
        const auto after = readZip(path);
        // The equal count shows that no part was added or lost, before the loop compares contents.
        // Recalculation is not asked for here, so xl/workbook.xml belongs to the unchanged parts
        // too.
        QCOMPARE(after.size(), before.size());
        for (const char* same : {"xl/worksheets/sheet2.xml", "xl/styles.xml", "xl/sharedStrings.xml",
                                 "xl/workbook.xml", "[Content_Types].xml"})
            QVERIFY2(after.at(same) == before.at(same), same);
        // Guards against a save that does nothing, which would pass all the comparisons above.
        QVERIFY(after.at("xl/worksheets/sheet1.xml") != before.at("xl/worksheets/sheet1.xml"));
    }

    void nothingWrittenBeforeSave()
    {
        const QString path = workbookFile(plainWorkbook());
        // The file is read whole and closed again before the workbook opens it, as the QFile ends
        // with the lambda.
        const QByteArray bytes = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        {
            // The workbook goes out of scope with changes pending and no save(), so destroying it
            // must drop them and leave the file byte for byte the same.
            xlsx::Workbook book(path);
            book.worksheet(QStringLiteral("Data")).setCell(1, 1, QStringLiteral("x"));
            book.setRecalculateOnOpen();
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
    }

    // Many cells, written row by row as the export writes them, all land and read back.
    void aLargeSheet()
    {
        const QString path = workbookFile(plainWorkbook());
        const int rows = 2000, columns = 25;
        {
            xlsx::Workbook book(path);
            xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Other"));
            for (int r = 1; r <= rows; ++r)
                for (int c = 1; c <= columns; ++c)
                    sheet.setCell(r, c, c % 2 ? QString::number(r * 100 + c) : QStringLiteral("t%1.%2").arg(r).arg(c));
            book.save();
        }
        const RawSheet raw = rawSheet(readZip(path).at("xl/worksheets/sheet2.xml"));
        QCOMPARE(raw.cells.size(), rows * columns);
        QCOMPARE(raw.cells.first().ref, QStringLiteral("A1"));
        QCOMPARE(raw.cells.last().ref, QStringLiteral("Y2000"));
        // The list is flat with 25 cells to a row, so 25 * 1233 is the start of row 1234 and + 7
        // its column 8, an even one: "t1234.8". The next cell is column 9, holding 1234 * 100 + 9
        // = 123409.
        QCOMPARE(raw.cells[columns * 1233 + 7].value, QStringLiteral("t1234.8"));
        QCOMPARE(raw.cells[columns * 1233 + 8].value, QStringLiteral("123409"));
    }

    // ---- failures ---------------------------------------------------------------------------

    void unusableFiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mentions");
        // `kind` picks how unusableFiles() prepares the file, and `mentions` is what the error has
        // to name besides the path, so that a user can tell which file or part is at fault.
        QTest::newRow("missing file") << 0 << "cannot be opened";
        QTest::newRow("not a zip") << 1 << "cannot be opened";
        QTest::newRow("zip without a workbook") << 2 << "_rels/.rels";
        QTest::newRow("damaged workbook part") << 3 << "xl/workbook.xml";
    }
    void unusableFiles()
    {
        QFETCH(int, kind);
        QFETCH(QString, mentions);
        // Kind 0 has no branch below: the name is made up but no file is written, which is the
        // missing file case.
        QString path = m_dir.filePath(QStringLiteral("unusable%1.xlsx").arg(kind));
        if (kind == 1) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is not a zip file at all");
        } else if (kind == 2) {
            writeZip(path, {{"readme.txt", "hello"}});
        } else if (kind == 3) {
            Parts parts = plainWorkbook();
            // Both elements are left open, so the archive itself is fine and the failure comes
            // from parsing this part.
            parts["xl/workbook.xml"] = "<workbook><sheets>";
            writeZip(path, parts);
        }
        try {
            xlsx::Workbook book(path);
            // Reached only if the constructor did not throw, so a file that opens against
            // expectation fails the test.
            QFAIL("opened");
        } catch (const xlsx::Error& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(path), qPrintable(message));
            QVERIFY2(message.contains(mentions), qPrintable(message));
        }
    }

    void missingSheet()
    {
        xlsx::Workbook book(workbookFile(plainWorkbook()));
        try {
            book.worksheet(QStringLiteral("Input"));
            QFAIL("found");
        } catch (const xlsx::Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("has no worksheet \"Input\"")), e.what());
        }
    }

    void cellsOutsideTheSheet_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Rows and columns count from 1, up to 1048576 and 16384. Each row of data steps just
        // outside one of these limits while the other coordinate stays valid.
        QTest::newRow("row 0") << 0 << 1;
        QTest::newRow("column 0") << 1 << 0;
        QTest::newRow("row past the last") << 1048577 << 1;
        QTest::newRow("column past the last") << 1 << 16385;
    }
    void cellsOutsideTheSheet()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        xlsx::Workbook book(workbookFile(plainWorkbook()));
        QVERIFY_THROWS_EXCEPTION(xlsx::Error, book.worksheet(QStringLiteral("Data")).setCell(row, column, QStringLiteral("x")));
    }

    void savedWorkbookIsClosed()
    {
        xlsx::Workbook book(workbookFile(plainWorkbook()));
        // The reference is taken before the save and used after it. The workbook is still alive
        // then, so the call must end in an xlsx::Error and not in a silently lost cell.
        xlsx::Worksheet& sheet = book.worksheet(QStringLiteral("Data"));
        book.save();
        QVERIFY_THROWS_EXCEPTION(xlsx::Error, sheet.setCell(1, 1, QStringLiteral("x")));
        // Saving is a one-time step: a second save reports an error even though nothing has
        // changed since the first.
        QVERIFY_THROWS_EXCEPTION(xlsx::Error, book.save());
    }

    // A folder the workbook's file cannot be written into: the save reports it.
    void saveThatCannotWrite()
    {
        // A folder of its own, because the test removes it; m_dir has to last for the other tests.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("book.xlsx"));
        writeZip(path, plainWorkbook());
        xlsx::Workbook book(path);
        book.worksheet(QStringLiteral("Data")).setCell(1, 1, QStringLiteral("x"));
        // Another program holds the file open, as a spreadsheet program showing it does, and its
        // folder is removed. Where an open file cannot be replaced (Windows) it also keeps its
        // folder; elsewhere the folder goes, and with it any place to write.
        QFile heldOpen(path);
        QVERIFY(heldOpen.open(QIODevice::ReadOnly));
        // The result is not checked, because removal is not expected to succeed on every platform.
        // Either way the save below must fail with an error that names the file.
        folder.remove();
        try {
            book.save();
            QFAIL("saved");
        } catch (const xlsx::Error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
        }
    }
};

// The guiless form sets up a QCoreApplication only, so the test also runs on machines without a
// display. The .moc file has to be included in this source because the Q_OBJECT class is declared
// here and not in a header.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
