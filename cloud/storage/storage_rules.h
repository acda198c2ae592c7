#pragma once

#include "cloud/model/protocol.h"
#include "cloud/value/error.h"

#include <QString>

#include <optional>

namespace cloud::storage {

enum class StorageAccess { Read, Write };

// Who may reach a file: "restaurants/<uid>/**" the accounts of that restaurant (the owner, and
// staff whose "restaurantUid" claim names it) to read; the owner, admins, managers and cashiers
// to write, the floor (waiters, kitchen, riders) only its voice orders; "app_config/**" every
// signed-in account to read and only superadmins to write; nothing else. None allows; an error refuses
// (invalid-argument for a malformed path, unauthenticated, permission-denied).
std::optional<Error> checkStorageAccess(const Caller &caller, const QString &path, StorageAccess access);

// Fails with invalid-argument unless the path is a usable object path.
void checkObjectPath(const QString &path);

}  // namespace cloud::storage
