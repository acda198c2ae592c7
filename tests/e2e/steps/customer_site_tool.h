#pragma once

#include <QString>
#include <QStringList>

namespace e2e {

class DayRun;

// Runs zerbano-customer-site on the run's cloud for the owner's restaurant, as the customer site
// would (on a clock in UTC, as a hosted site runs): `command` ("" places a web order, "claim", "member", "cancel") with its options; what it
// printed (the order's or bill's id). DriverError when it fails.
QString customerSite(DayRun &run, const QString &command, const QStringList &options);

}  // namespace e2e
