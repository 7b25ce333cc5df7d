#pragma once

#include "tests/orvane/SampleData.h"

#include <QDate>

// What the journal load needs beside a first company (`alpha`) and its two administrators: a
// second company with the same administrators, two cost centres with an account each in the
// first (100.11111, 200.11111) and one in the second (100.11111), and in both a year whose first
// period holds today. Returns the second company.
inline int addJournalBooks(db::Connection& c, int alpha, int firstAdmin, int secondAdmin)
{
    const int beta = sample::addCompany(c, "Beta Ltd");
    sample::grantAdmin(c, beta, firstAdmin);
    sample::grantAdmin(c, beta, secondAdmin);
    const QDate today = QDate::currentDate();
    for (int company : {alpha, beta}) {
        sample::addAccount(c, sample::addCostCentre(c, company, 100, "Head Office"), 11111, "Land");
        sample::addYear(c, company, "FY Now", QDate(today.year(), today.month(), 1));
    }
    sample::addAccount(c, sample::addCostCentre(c, alpha, 200, "Branch"), 11111, "Branch land");
    return beta;
}
