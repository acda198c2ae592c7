#pragma once

#include <QString>

#include <optional>

// The customer ordering site that serves the links customers open: a table's ordering page,
// the delivery and parcel pages and the loyalty join link. It is a deployment setting.
namespace ordering_host {

// The host name, without scheme ("order.zerbano.app" unless set).
QString host();
// Replaces the host for the whole process; an empty text restores the default.
void setHost(const QString &host);
QString defaultHost();

// "https://<host>/o/<restaurantKey>/<path>", followed by "?b=<business id>" (percent-encoded as
// a URI component) when the trimmed business id is not empty.
QString customerLink(const QString &restaurantKey, const QString &path, const std::optional<QString> &businessId);

}  // namespace ordering_host
