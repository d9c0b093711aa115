#pragma once
// Builds a coherent shop database for demonstrations and benchmarks: clients,
// catalogue, reception vouchers with their machines, workshop histories and works,
// exit vouchers with their payments, expenses and the activity journal. Numbers,
// barcodes, totals and balances follow the program's rules, so every screen shows
// consistent figures. Deterministic: the same scale and moment give the same data.
#include "storage/Sql.h"

#include <QDateTime>
#include <QString>

namespace zud::demo {

struct Volumes {
    int clients, receptions, machines, works, exitVouchers, manualPayments, expenses, journalFiller;
    // scale 10 is ten years of a busy shop; scale 1 one year.
    static Volumes forScale(double scale);
};

struct Summary {
    qint64 clients = 0, receptions = 0, machines = 0, states = 0, works = 0, exitVouchers = 0, exitLines = 0, payments = 0,
           journal = 0, expenses = 0;
    QString text() const;
};

// Fills an installation created by the creation tool (empty but for its first rows), as a
// shop would have it at the moment `now`: its activity stops the evening before, so every
// row is dated before `now`.
Summary generate(storage::Connection &db, double scale, const QDateTime &now);

// Creates the installation in `folder` and fills it as of `now`.
Summary createDemo(const QString &folder, double scale, const QDateTime &now);

} // namespace zud::demo
