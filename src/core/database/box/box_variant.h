#pragma once

#include "core/database/box/box_value.h"

#include <QVariant>

// Plain values of untyped boxes to and from the QVariant form that map forms and cloud
// documents use (a staff member's map in "staff_roster", a session in "auth_session").
namespace box {

// Null -> absent, bool -> flag, whole numbers -> integer, double -> real, QString -> text,
// QByteArray -> byte list, QStringList -> text list, QList<qlonglong|int|double|bool> -> typed
// lists, QVariantList -> list, QVariantMap/Hash -> map with text keys, DateTime/QDateTime ->
// date-time. Anything else throws WriteError.
Value fromVariant(const QVariant &variant);

// The reverse: integers come back as qlonglong, typed number and flag lists as QVariantList,
// text lists as QStringList, maps as QVariantMap (integer keys as their digits), date-times as
// DateTime. A record or a map key of another kind throws ReadError.
QVariant toVariant(const Value &value);

}  // namespace box
