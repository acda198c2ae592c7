/*
 * Keeps the object-name strings of the settings controls in one place as inline constants, so
 * every source file that includes the header shares the same QString objects instead of repeating
 * the literals. Fixed controls have a constant of their own, while entries of the index get theirs
 * from a function that builds the name from a path.
 */
#pragma once

#include <QString>

// The object names of the settings hub's controls, for tests and people driving it.
namespace features::settings::names {
inline const QString screen = QStringLiteral("settings");
inline const QString save = QStringLiteral("settings.save");
inline const QString name = QStringLiteral("settings.name");
inline const QString nameAr = QStringLiteral("settings.nameAr");
inline const QString address = QStringLiteral("settings.address");
inline const QString phone = QStringLiteral("settings.phone");
inline const QString taxNumber = QStringLiteral("settings.taxNumber");
inline const QString upi = QStringLiteral("settings.upi");
inline const QString taxBanner = QStringLiteral("settings.taxBanner");
inline const QString logoPick = QStringLiteral("settings.logoPick");
inline const QString logoRemove = QStringLiteral("settings.logoRemove");
inline const QString logoBusy = QStringLiteral("settings.logoBusy");
inline const QString version = QStringLiteral("settings.version");
inline const QString accountName = QStringLiteral("settings.accountName");
inline const QString accountPhone = QStringLiteral("settings.accountPhone");
inline const QString logout = QStringLiteral("settings.logout");
inline const QString clearBills = QStringLiteral("settings.clearBills");
inline const QString deleteAccount = QStringLiteral("settings.deleteAccount");
// A row or card of the index: "settings.row:<path>".
inline QString row(const QString &path) {
    // The path is appended unchanged: "/printer" gives "settings.row:/printer", and an empty path
    // gives the bare prefix.
    return QStringLiteral("settings.row:") + path;
}
inline const QString blockedDialog = QStringLiteral("settings.deletionBlocked");
}  // namespace features::settings::names
