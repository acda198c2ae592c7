#pragma once

#include <QString>

namespace features::help::names {

inline const QString terms = QStringLiteral("terms");
inline const QString privacy = QStringLiteral("privacy");
inline const QString helpSupport = QStringLiteral("helpSupport");
// "<page>.viewOnline", "<page>.section.<n>" (from 0), "helpSupport.contact.<n>", "helpSupport.faq.<n>".
inline const QString viewOnline = QStringLiteral("legal.viewOnline");

}  // namespace features::help::names
