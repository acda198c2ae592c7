#pragma once

#include "core/database/box/box_value.h"
#include "core/utils/date_time.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// One credit-book entry: "gave" (the restaurant paid or gave) or "got" (it received).
struct PartyEntry {
    QString id;
    double amount = 0;  // positive; the direction is in `type`
    QString type;       // "gave" or "got"
    DateTime dateTime;
    QString note;

    // A missing type is "gave"; a missing or unreadable date is now. Throws MapReadError for a
    // value of the wrong kind.
    static PartyEntry fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    bool operator==(const PartyEntry &) const = default;
};

struct PartyEntryAdapter {
    static constexpr uint8_t typeId = 9;
    static constexpr const char *name = "PartyEntry";
    static box::RecordBody write(const PartyEntry &entry);
    static PartyEntry read(const box::RecordBody &body);
};

// A party of the credit book with its whole ledger.
struct Party {
    QString id;
    QString name;
    QString phone;
    QString note;
    DateTime createdAt;
    std::vector<PartyEntry> entries;  // in the order added

    box::Link boxLink{};

    // A missing or unreadable creation date is now. Throws MapReadError for a value of the
    // wrong kind.
    static Party fromMap(const QVariantMap &map);
    QVariantMap toMap() const;

    // A new party with the given name and, where given, phone and note; the id, creation time
    // and entries carry over.
    Party copyWith(const QString &name, const std::optional<QString> &phone = std::nullopt,
                   const std::optional<QString> &note = std::nullopt) const;

    // "gave" entries minus all others: positive when the party owes the restaurant.
    double balance() const;
    // The latest entry's time, or the creation time while there are no entries.
    DateTime lastActivity() const;

    bool operator==(const Party &) const = default;
};

struct PartyAdapter {
    static constexpr uint8_t typeId = 8;
    static constexpr const char *name = "Party";
    static box::RecordBody write(const Party &party);
    static Party read(const box::RecordBody &body);
};
