#pragma once

#include "cloud/engine/engine.h"
#include "cloud/functions/chat_intents.h"
#include "cloud/functions/figure_reads.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace cloud::functions {

// The assistant's answers from one restaurant's own records, read only under `rootPath`
// ("restaurants/<uid>" or its business), as the devices count them:
// - a day is the restaurant's wall-clock day, by the newest bill's "tzOffsetMinutes";
// - sales are the totals of the day's bills that are not cancelled (the reports' Today);
// - a month's profit is its sales − expenses − stock used (the day book's rule: "out"
//   movements not from "adjust" or "purchase-edit", quantity × cost rate);
// - credit dues are the parties whose "gave" entries exceed their "got" ones;
// - low stock is an item with a threshold at or above its quantity.
// Figures are in **bold**, amounts in the restaurant's currency (₹ or AED).
class ShopFigures {
public:
    // `reads` says who pays for the pages read and how they are paced.
    ShopFigures(engine::Engine &engine, QString rootPath, qint64 nowMs, FigureReads reads = {});

    QString answer(ChatIntent intent, const QString &question);

    // The restaurant's today (by the newest bill's offset from UTC).
    QDate today();
    double salesOn(QDate day);

private:
    QString todaySales();
    QString shiftSales();
    QString topItems();
    QString tomorrowPrediction();
    QString lowStock();
    QString creditDues();
    QString monthProfit();
    QString yesterdayVsToday();
    QString billLookup(const QString &question);

    // The bills whose wall-clock "dateTime" lies in [from, to), cancelled ones included, with only
    // what a sales figure needs ("total", "isCancelled"): a bill's lines are never decoded for a sum.
    std::vector<QVariantMap> salesBetween(QDate from, QDate to);
    // The records of a collection whose "dateTime" lies in [from, to); with `fields`, each carries
    // only those fields.
    std::vector<QVariantMap> datedBetween(const QString &collection, QDate from, QDate to,
                                          const QStringList &fields = {});
    std::vector<QVariantMap> all(const QString &collection);
    // One read of the store, waited for, paced and charged as `reads_` says.
    std::vector<RemoteDocument> read(const QuerySpec &query);
    QString money(double amount);
    bool isEmirates();

    engine::Engine &engine_;
    QString root_;
    qint64 nowMs_;
    FigureReads reads_;
    std::optional<int> offsetMinutes_;
    std::optional<bool> emirates_;
};

// The live (not cancelled) bills' total.
double salesOf(const std::vector<QVariantMap> &bills);

}  // namespace cloud::functions
