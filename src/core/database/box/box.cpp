#include "core/database/box/box.h"

#include "core/database/box/box_store.h"
#include "core/utils/log.h"

namespace box {

bool compactionDue(int deadEntries, int liveEntries) {
    if (deadEntries <= 60) return false;
    return liveEntries == 0 || double(deadEntries) / double(liveEntries) > 0.15;
}

Key linkedKey(const Link &link) { return link.integerKey ? Key(*link.integerKey) : Key(link.textKey); }

void BoxBase::checkOpen() const {
    if (closed_) throw BoxError(name_, "The box is closed");
}

bool BoxBase::holdsInstanceIn(const QString &box, const Key &key, const void *instance) const {
    return store_.holdsInstance(box, key, instance);
}

void BoxBase::logFailure(const char *operation, const std::exception &error) const {
    logLine(QStringLiteral("[Box] %1: %2 failed: %3").arg(name_, QString::fromUtf8(operation),
                                                           QString::fromUtf8(error.what())));
}

void BoxBase::close() {
    if (closed_) return;
    closed_ = true;
    file_->close();
}

}  // namespace box
