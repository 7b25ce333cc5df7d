/*
 * Fills a Qt Test data table with pairs of inputs that claim the same thing, one row per kind of
 * register. Each row holds a RegisterDriver action, the values for both sides, a query that counts
 * the contested thing, and the refusal texts that go with it. It has to be called from a test's
 * data function, and that test must fetch the columns by these names and types.
 */
#include "SameThing.h"

#include <QTest>

void sameThingRows()
{
    // Rows are filled by position, so each row below must stream its values in this column order.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("stored");   // how many of the contested thing exist
    QTest::addColumn<QStringList>("refusals");
    // Counts through `access`, so a company without an access row counts as 0.
    QTest::newRow("company") << "company" << QStringList{"Racing Ltd"} << QStringList{"Racing Ltd"} << 2
                             << "SELECT COUNT(*) FROM companies c JOIN access a ON a.`company id` = c.id "
                                "WHERE c.`company name` = 'Racing Ltd'"
                             << QStringList{QStringLiteral("Company could not be saved.  Please try again."), "Company name already in use."};
    QTest::newRow("cost centre") << "costcentre" << QStringList{"300", "Stores"} << QStringList{"300", "Stores"} << 3
                                 << "SELECT COUNT(*) FROM `cost centres` WHERE `cost centre number` = '300'"
                                 << QStringList{"Cost Centre Number already in use."};
    // The numbers differ, so only the description can collide.
    QTest::newRow("cost centre description") << "costcentre" << QStringList{"300", "Stores"} << QStringList{"301", "Stores"} << 3
                                             << "SELECT COUNT(*) FROM `cost centres` WHERE `cost centre description` = 'Stores'"
                                             << QStringList{"Cost Centre Description already in use."};
    // The join on period 12 leaves out a year whose twelfth period is not stored.
    QTest::newRow("year") << "year" << QStringList{"FY Race", "2020-03-01"} << QStringList{"FY Race", "2020-03-01"} << 3
                          << "SELECT COUNT(*) FROM `financial years` y JOIN `financial periods` p "
                             "ON p.`financial year id` = y.id AND p.`period number` = 12 "
                             "WHERE y.`financial year description` = 'FY Race'"
                          << QStringList{QStringLiteral("Financial year could not be saved.  Please try again."), "Financial year description already exist."};
    // The e-mail addresses differ, so the login name is the only clash. A user without the
    // wp_user_level entry is not counted.
    QTest::newRow("user name") << "user" << QStringList{"racer", "one@example.com", "Secret#1"}
                               << QStringList{"racer", "two@example.com", "Secret#1"} << 3
                               << "SELECT COUNT(*) FROM wp_users u JOIN wp_usermeta m ON m.user_id = u.ID "
                                  "AND m.meta_key = 'wp_user_level' WHERE u.user_login = 'racer'"
                               << QStringList{QStringLiteral("User could not be created.  Please try again."), "Username already in use."};
    // One side gives the user name and the other an e-mail address; the count covers carol's
    // access rows in every company.
    QTest::newRow("user added to the company") << "adduser" << QStringList{"carol"} << QStringList{"carol@example.com"} << 3
                                               << "SELECT COUNT(*) FROM access a JOIN wp_users u ON u.ID = a.`wp_user id` "
                                                  "WHERE u.user_login = 'carol'"
                                               << QStringList{"The user was already added to the company."};
}
