/*
 * Keeps adapters in order of registration and finds them by type id through a table of positions,
 * refusing an id that is out of range or already taken.
 */
#include "core/database/box/type_registry.h"

#include <string>

namespace box {

void TypeRegistry::add(int typeId, QString name, std::type_index type, std::shared_ptr<const void> codec) {
    if (typeId < 0 || typeId > kMaxTypeId) {
        throw std::invalid_argument("Record type ids must be between 0 and 223, not " + std::to_string(typeId));
    }
    if (byId_[typeId] >= 0) {
        throw std::logic_error("There is already an adapter for typeId " + std::to_string(typeId) + " (" +
                               entries_[byId_[typeId]].name.toStdString() + ")");
    }
    // Read before the push_back, the size is the new entry's position: 0 for the first adapter.
    byId_[typeId] = int(entries_.size());
    entries_.push_back(Entry{typeId, std::move(name), type, std::move(codec)});
}

QString TypeRegistry::nameOf(int typeId) const {
    return isRegistered(typeId) ? entries_[byId_[typeId]].name : QString();
}

}  // namespace box
