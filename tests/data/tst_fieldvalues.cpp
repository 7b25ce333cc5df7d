// Reading values through the data layer at the ends of what the program's types hold: a value
// that does not fit is an error naming the field, never a 0 or a number wrapped round.

#include "platform/data/Query.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using db::Query;

// Each table row names an SQL expression for the server to compute, how to read it and the text it
// must read as. The test selects that expression under one field name, reads it as money or as an
// integer, and compares the text. An empty expected text turns the case round: the read has to
// throw, and the message has to quote the field's name.
class TestFieldValues : public QObject {
    Q_OBJECT

private slots:
    void valuesThatDoNotFitAreErrors_data()
    {
        QTest::addColumn<QString>("expression");   // the value, as the server computes it
        QTest::addColumn<QString>("reading");      // "money" or "integer"
        QTest::addColumn<QString>("expected");     // what it reads as; empty: an error
        // The ends are those of a signed 64-bit count of ten-thousandths: 9223372036854775807 /
        // 10000 is 922337203685477.5807.
        QTest::newRow("highest amount") << "CAST('922337203685477.5807' AS DECIMAL(20,4))" << "money"
                                        << "922337203685477.5807";
        QTest::newRow("one beyond the highest") << "CAST('922337203685477.5808' AS DECIMAL(20,4))" << "money" << "";
        QTest::newRow("lowest amount") << "CAST('-922337203685477.5808' AS DECIMAL(20,4))" << "money"
                                       << "-922337203685477.5808";
        QTest::newRow("one beyond the lowest") << "CAST('-922337203685477.5809' AS DECIMAL(20,4))" << "money" << "";
        // Each part fits by itself, but 900000000000000 + 22337203685478 = 922337203685478, which
        // is 0.4193 past the highest amount.
        QTest::newRow("a sum of stored amounts beyond")
            << "(SELECT SUM(a) FROM (SELECT CAST(900000000000000 AS DECIMAL(17,2)) AS a UNION ALL "
               "SELECT CAST(22337203685478 AS DECIMAL(17,2))) AS parts)"
            << "money" << "";
        // 10^15 would fit a 64-bit integer; it is still expected to fail, being larger than the
        // highest amount.
        QTest::newRow("whole part of a decimal beyond") << "CAST('1000000000000000' AS DECIMAL(20,0))" << "integer"
                                                        << "";
        QTest::newRow("integer as an amount, highest") << "CAST(922337203685477 AS SIGNED)" << "money"
                                                       << "922337203685477.0000";
        // One whole more than the row before: times 10000 it is 9223372036854780000, above
        // 9223372036854775807.
        QTest::newRow("integer as an amount, beyond") << "CAST(922337203685478 AS SIGNED)" << "money" << "";
        QTest::newRow("floating point beyond") << "CAST(1e20 AS DOUBLE)" << "money" << "";
        QTest::newRow("text that is no amount") << "'twelve'" << "money" << "";
        QTest::newRow("unsigned integer highest signed") << "CAST(9223372036854775807 AS UNSIGNED)" << "integer"
                                                          << "9223372036854775807";
        QTest::newRow("unsigned integer beyond") << "CAST(9223372036854775808 AS UNSIGNED)" << "integer" << "";
    }

    void valuesThatDoNotFitAreErrors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, reading);
        QFETCH(QString, expected);
        // Connecting stays outside the try below, so a failed connection cannot pass for the
        // expected error.
        auto c = testsupport::connect(testsupport::freshDatabaseForCurrentTest());
        Query q(*c);
        const auto read = [&]() -> QString {
            q.sql() << QStringLiteral("SELECT %1 AS `value read`").arg(expression);
            q.open();
            return reading == QLatin1String("money") ? q["value read"].asMoney().toDecimalText()
                                                     : QString::number(q["value read"].asInteger());
        };
        try {
            const QString value = read();
            // Getting here means nothing was thrown, so a case that expects an error fails and
            // shows the value it got instead.
            QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("read as ") + value));
            QCOMPARE(value, expected);
        } catch (const db::DbError& e) {
            QVERIFY2(expected.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("'value read'")), qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(TestFieldValues)
#include "tst_fieldvalues.moc"
