#pragma once

#include <QString>

namespace features::waiter::names {

inline const QString kLiveOrdersErrorBanner = QStringLiteral("liveOrdersErrorBanner");
inline const QString kLiveOrdersErrorText = QStringLiteral("liveOrdersErrorBanner.text");
inline const QString kLiveOrdersRetry = QStringLiteral("liveOrdersErrorBanner.retry");

}  // namespace features::waiter::names
