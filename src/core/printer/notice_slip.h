#pragma once

#include "models/restaurant_settings.h"
#include "models/waiter_order.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>

#include <vector>

// One line of a kitchen change or cancel slip.
struct NoticeLine {
    QString text;
    bool struck = false;
    bool operator==(const NoticeLine &) const = default;
};

// The slip that tells the kitchen what changed on an order, or that it was cancelled.
namespace notice_slip {

// "DELIVERY ORDER", "PARCEL - TAKEAWAY", "TABLE 4  SEAT 2" or "TABLE 4".
QString header(const WaiterOrder &order);
QString title(bool cancelled);
// A cancel slip lists every line; a change slip its removed (first three struck) and added lines.
QList<NoticeLine> lines(const WaiterOrder &order, bool cancelled, const std::vector<WaiterOrderItem> &added,
                        const std::vector<WaiterOrderItem> &removed);

bool needsRaster(const QString &header, const QList<NoticeLine> &lines, const QString &orderText,
                 const QString &title);
// `printedAt`: the time the slip shows (the time of printing).
QCoro::Task<QByteArray> generate(RestaurantSettings settings, QString header, QList<NoticeLine> lines,
                                 QString orderText, bool cancelled, QString title, DateTime printedAt);
QCoro::Task<QByteArray> renderRaster(RestaurantSettings settings, QString header, QList<NoticeLine> lines,
                                     QString orderText, bool cancelled, QString title, DateTime printedAt);
// The text struck through, as narrow as its text (a multiple of 8 dots, at most `dotWidth`).
QCoro::Task<QImage> strikeStrip(QString text, int dotWidth);

}  // namespace notice_slip
