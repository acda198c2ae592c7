#pragma once

#include <QString>

namespace features::help::names {

inline const QString terms = QStringLiteral("terms");
inline const QString privacy = QStringLiteral("privacy");
inline const QString helpSupport = QStringLiteral("helpSupport");
// "<page>.viewOnline", "<page>.section.<n>" (from 0), "helpSupport.contact.<n>" (0 phone, 1 e-mail,
// 2 web site, 3 WhatsApp; an unset one absent), "helpSupport.faq.<n>".
inline const QString viewOnline = QStringLiteral("legal.viewOnline");

// The help button of a screen: "demoHelp.<screen key>".
inline const QString demoHelpPrefix = QStringLiteral("demoHelp.");
inline const QString demoPlayer = QStringLiteral("demoPlayer");
inline const QString demoPlayerTitle = QStringLiteral("demoPlayer.title");
inline const QString demoPlayerClose = QStringLiteral("demoPlayer.close");
inline const QString demoPlayerGotIt = QStringLiteral("demoPlayer.gotIt");
inline const QString demoPlayerLoading = QStringLiteral("demoPlayer.loading");
inline const QString demoPlayerError = QStringLiteral("demoPlayer.error");
inline const QString demoPlayerVideo = QStringLiteral("demoPlayer.video");

// "founderDemo.card.<key>", "founderDemo.status.<key>", "founderDemo.preview.<key>",
// "founderDemo.upload.<key>" (Upload or Replace), "founderDemo.remove.<key>", "founderDemo.busy.<key>".
inline const QString founderDemo = QStringLiteral("founderDemo");

}  // namespace features::help::names
