// Filling a drop-down list from a query result on the test server.

#include "platform/data/Query.h"
#include "platform/ui/ComboId.h"
#include "shared/gui/LoadFieldToCB.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

namespace {

// Uses a query of its own, so the rows can be changed without disturbing the query that fills the
// list.
void run(db::Connection& connection, const QString& statement)
{
    db::Query q(connection);
    q.sql() << statement;
    q.execute();
}

// Closes the query first, so it can be called again on an open one. The new result then shows rows
// that were renamed or deleted since, and starts at the first row.
void openCompanies(db::Query& query)
{
    query.close();
    query.setSql({QStringLiteral("SELECT id, `company name`"),
                  QStringLiteral("FROM companies"),
                  QStringLiteral("ORDER BY `company name`")});
    query.open();
}

// The same steps serve the first fill and the refill. The names come sorted from the query, and
// the list keeps that order.
void load(QComboBox& combo, db::Query& query, bool addAll)
{
    openCompanies(query);
    LoadFieldToCB(&combo, query, QStringLiteral("id"), QStringLiteral("company name"), addAll);
}

QStringList texts(const QComboBox& combo)
{
    QStringList result;
    for (int i = 0; i < combo.count(); ++i)
        result << combo.itemText(i);
    return result;
}

} // namespace

// Each row of the main test gets a fresh database, fills the list once, chooses an entry, changes
// the table and fills the list again. What must survive is the choice, recognised by the row's id
// and not by its text or position.
class TestGuiLists : public QObject {
    Q_OBJECT

private slots:
    void loadFieldToCB_data()
    {
        QTest::addColumn<QStringList>("companies");
        QTest::addColumn<bool>("addAll");
        QTest::addColumn<QString>("chosen");          // entry chosen before the refill
        QTest::addColumn<QStringList>("changes");     // statements run before the refill
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("chosenAfter");     // empty: nothing chosen

        const QStringList two{"Alpha", "Beta"};
        // "All" is asked for but left out, because with a single row it would mean the same as
        // that row.
        QTest::newRow("one row, no All") << QStringList{"Alpha"} << true << QString()
                                         << QStringList() << QStringList{"Alpha"} << QString();
        QTest::newRow("two rows, All first") << two << true << QString() << QStringList()
                                             << QStringList{"All", "Alpha", "Beta"} << QString();
        QTest::newRow("without All") << two << false << QString() << QStringList() << two
                                     << QString();
        // The id is unchanged, so the entry is found again under its new text "Bravo".
        QTest::newRow("chosen row renamed is chosen again by id")
            << two << true << "Beta"
            << QStringList{"UPDATE companies SET `company name` = 'Bravo' WHERE `company name` = 'Beta'"}
            << QStringList{"All", "Alpha", "Bravo"} << "Bravo";
        QTest::newRow("chosen row gone")
            << QStringList{"Alpha", "Beta", "Gamma"} << true << "Beta"
            << QStringList{"DELETE FROM companies WHERE `company name` = 'Beta'"}
            << QStringList{"All", "Alpha", "Gamma"} << QString();
        // "All" is not chosen again, although the new list has it too.
        QTest::newRow("All chosen before") << two << true << "All" << QStringList()
                                           << QStringList{"All", "Alpha", "Beta"} << QString();
        // One row is left, so "All" disappears and Alpha moves from index 1 to 0. It must still be
        // the chosen entry.
        QTest::newRow("chosen row stays when All goes")
            << two << true << "Alpha"
            << QStringList{"DELETE FROM companies WHERE `company name` = 'Beta'"}
            << QStringList{"Alpha"} << "Alpha";
        QTest::newRow("empty result") << two << true << "Alpha"
                                      << QStringList{"DELETE FROM companies"} << QStringList()
                                      << QString();
    }

    void loadFieldToCB()
    {
        QFETCH(QStringList, companies);
        QFETCH(bool, addAll);
        QFETCH(QString, chosen);
        QFETCH(QStringList, changes);
        QFETCH(QStringList, entries);
        QFETCH(QString, chosenAfter);

        auto connection = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        for (const QString& name : companies)
            run(*connection, QStringLiteral("INSERT INTO companies (`company name`) VALUES ('%1')").arg(name));
        db::Query query(*connection);
        QComboBox combo;
        // Made before the first fill, so it watches both fills.
        QSignalSpy changesSeen(&combo, &QComboBox::currentIndexChanged);

        load(combo, query, addAll);
        // A first fill leaves nothing chosen, where a QComboBox would by itself choose the first
        // entry added.
        QCOMPARE(combo.currentIndex(), -1);
        if (!chosen.isEmpty()) {
            // Keeps the test's own choice out of the spy's count, which must still be 0 at the
            // end.
            combo.blockSignals(true);
            combo.setCurrentIndex(combo.findText(chosen));
            combo.blockSignals(false);
            QCOMPARE(combo.currentText(), chosen);
        }
        for (const QString& statement : changes)
            run(*connection, statement);
        load(combo, query, addAll);

        QCOMPARE(texts(combo), entries);
        QCOMPARE(combo.currentText(), chosenAfter);
        // An empty text alone would not prove that nothing is chosen, so the index is checked as
        // well.
        QCOMPARE(combo.currentIndex() == -1, chosenAfter.isEmpty());
        QCOMPARE(changesSeen.count(), 0);
        // Filling reads the query to its end, which is why it is opened again before rows are
        // looked up.
        QVERIFY(query.eof());

        // Every entry carries its row's id; "All" carries 0.
        openCompanies(query);
        for (int i = 0; i < combo.count(); ++i) {
            const int id = combo.itemData(i).toInt();
            // "All" stands for no row, so there is nothing to locate for it.
            if (combo.itemText(i) == QLatin1String("All")) {
                QCOMPARE(id, 0);
                continue;
            }
            // Moves the query to the row with the entry's text, so that its id can be compared
            // with the one stored in the entry.
            QVERIFY(query.locate(QStringLiteral("company name"), {combo.itemText(i)}));
            QCOMPARE(id, int(query.fieldByName(QStringLiteral("id")).asInteger()));
        }
    }

    // The query selects the id and the company name but no "description". The DbError must pass
    // through LoadFieldToCB instead of leaving a silently empty list.
    void missingColumnReachesTheCaller()
    {
        auto connection = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        // Gives the result a row, so there is something to read the missing column from.
        run(*connection, QStringLiteral("INSERT INTO companies (`company name`) VALUES ('Alpha')"));
        db::Query query(*connection);
        openCompanies(query);
        QComboBox combo;
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 LoadFieldToCB(&combo, query, QStringLiteral("id"),
                                               QStringLiteral("description"), false));
    }
};

// Brings a QApplication, without which no QComboBox can be made.
QTEST_MAIN(TestGuiLists)
#include "tst_gui_lists.moc"
