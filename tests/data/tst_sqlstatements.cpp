// The text side of the data layer: named parameters and script splitting. No server needed.

#include "platform/data/NamedParameters.h"

#include <QTest>

using db::rewriteNamedParameters;

// Feeds SQL text through rewriteNamedParameters and db::splitStatements and compares the result
// with text written out by hand. Each test comes as a pair: the slot ending in _data fills a
// table, and Qt Test then runs the slot of the same name once per row, where QFETCH reads the
// columns by name. The rows share no state and can run alone or in any order; a column's name and
// type must agree between the two slots.
class TestSqlStatements : public QObject {
    Q_OBJECT

private slots:
    void rewrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("one name") << "WHERE (`company name` = :CompanyName)"
                                  << "WHERE (`company name` = ?)" << QStringList{"CompanyName"};
        // Each use gives its own question mark and its own entry in the order, so that values can
        // be bound by position: two uses of username need two values.
        QTest::newRow("name used twice")
            << "WHERE (user_login = :username)\nor (user_email = :username)"
            << "WHERE (user_login = ?)\nor (user_email = ?)" << QStringList{"username", "username"};
        QTest::newRow("two names, digits and underscore")
            << "VALUES (:a_1,:b2)" << "VALUES (?,?)" << QStringList{"a_1", "b2"};
        QTest::newRow("single quotes") << "WHERE a = ':x' AND b = :y" << "WHERE a = ':x' AND b = ?"
                                       << QStringList{"y"};
        QTest::newRow("doubled single quote") << "WHERE a = 'it''s :x' AND b = :y"
                                              << "WHERE a = 'it''s :x' AND b = ?" << QStringList{"y"};
        // In SQL the text reads 'it\' :x'. The backslash keeps the second quote from closing the
        // string, so :x is still inside it and stays.
        QTest::newRow("backslash escape") << "WHERE a = 'it\\' :x' AND b = :y"
                                          << "WHERE a = 'it\\' :x' AND b = ?" << QStringList{"y"};
        QTest::newRow("double quotes") << "WHERE flag = \"Yes :no\" AND c = :c"
                                       << "WHERE flag = \"Yes :no\" AND c = ?" << QStringList{"c"};
        QTest::newRow("doubled double quote") << "WHERE a = \"x\"\":y\" AND c = :c"
                                              << "WHERE a = \"x\"\":y\" AND c = ?" << QStringList{"c"};
        QTest::newRow("back-quoted name") << "SELECT `odd:name` FROM t WHERE id = :id"
                                          << "SELECT `odd:name` FROM t WHERE id = ?" << QStringList{"id"};
        QTest::newRow("doubled back-quote") << "SELECT `a``:b` FROM t WHERE id = :id"
                                            << "SELECT `a``:b` FROM t WHERE id = ?" << QStringList{"id"};
        QTest::newRow("dash comment") << "SELECT 1 -- :x\nWHERE a = :a" << "SELECT 1 -- :x\nWHERE a = ?"
                                      << QStringList{"a"};
        // MySQL takes two dashes for a comment only when a blank or control character follows.
        // Here they are two minus signs, so :a is a parameter.
        QTest::newRow("double minus without blank is no comment")
            << "SELECT 5--:a" << "SELECT 5--?" << QStringList{"a"};
        QTest::newRow("hash comment") << "SELECT 1 # :x\n, :a" << "SELECT 1 # :x\n, ?" << QStringList{"a"};
        QTest::newRow("block comment") << "SELECT /* :x */ :a" << "SELECT /* :x */ ?" << QStringList{"a"};
        // The pair of colons comes out as a single one and what follows it is no name: b is
        // missing from the order.
        QTest::newRow("double colon is a colon") << "SELECT 'a'::b, :c" << "SELECT 'a':b, ?" << QStringList{"c"};
        QTest::newRow("assignment") << "SET @n := :n" << "SET @n := ?" << QStringList{"n"};
        QTest::newRow("lone colon") << "SELECT ': ', a : b" << "SELECT ': ', a : b" << QStringList{};
        QTest::newRow("unterminated quote swallows the rest")
            << "SELECT 'abc :x" << "SELECT 'abc :x" << QStringList{};
    }

    void rewrite()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, order);
        const auto out = rewriteNamedParameters(sql);
        QCOMPARE(out.sql, expected);
        QCOMPARE(out.order, order);
    }

    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("two") << "CREATE TABLE a (x INT);\nINSERT INTO a VALUES (1);\n"
                             << QStringList{"CREATE TABLE a (x INT)", "INSERT INTO a VALUES (1)"};
        // A comment stays with the statement after it. The last statement needs no semicolon of
        // its own, and the blanks around a statement are dropped.
        QTest::newRow("semicolon in quotes and comments")
            << "-- a; b\nINSERT INTO a VALUES ('x;y', \"p;q\"); /* ; */ SELECT `c;d`"
            << QStringList{"-- a; b\nINSERT INTO a VALUES ('x;y', \"p;q\")", "/* ; */ SELECT `c;d`"};
        QTest::newRow("trailing comment is no statement") << "SELECT 1;\n-- the end\n"
                                                          << QStringList{"SELECT 1"};
    }

    void split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(db::splitStatements(script), statements);
    }
};

// No application object is created, as the functions tested only work on strings.
QTEST_APPLESS_MAIN(TestSqlStatements)
#include "tst_sqlstatements.moc"
