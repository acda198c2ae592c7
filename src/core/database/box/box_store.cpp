/*
 * Looks open boxes up by lower-cased name and settles opens in progress. An open leaves its entry
 * in `opening_` while the box is read; `finishOpen()` removes it and wakes the coroutines waiting
 * for the same box.
 */
#include "core/database/box/box_store.h"

#include "core/utils/log.h"

#include <QDir>

namespace box {

BoxStore::~BoxStore() {
    *alive_ = false;
    closeAll();
}

// The loop stops at one character, so "/data//" becomes "/data" while the root "/" stays. Boxes
// already open keep their old folder.
void BoxStore::setFolder(QString folder) {
    while (folder.size() > 1 && (folder.endsWith('\\') || folder.endsWith('/'))) folder.chop(1);
    QDir().mkpath(folder);  // a folder that cannot be made fails each open with its reason
    folder_ = folder;
}

QString BoxStore::normalizedName(const QString &name) {
    const QString lower = name.toLower();
    // The name becomes part of a file path: a separator would lead out of the folder, and a null
    // character would end the path early.
    if (lower.isEmpty() || lower == "." || lower == ".." || lower.contains('/') || lower.contains('\\') ||
        lower.contains(QChar(0))) {
        throw BoxError(name, "Not a valid box name");
    }
    return lower;
}

QCoro::Task<UntypedBox *> BoxStore::openUntypedBox(QString name) {
    return open<UntypedBox>(std::move(name), ValuePolicy{});
}

bool BoxStore::isOpen(const QString &name) const {
    return boxes_.count(name.toLower()) != 0;
}

BoxBase &BoxStore::anyBox(const QString &name) const {
    auto it = boxes_.find(name.toLower());
    if (it == boxes_.end()) throw BoxError(name.toLower(), "The box is not open");
    return *it->second;
}

// `box` is looked up as given, so it must already be lower-cased.
bool BoxStore::holdsInstance(const QString &box, const Key &key, const void *instance) const {
    auto it = boxes_.find(box);
    return it != boxes_.end() && it->second->holdsInstance(key, instance);
}

void BoxStore::closeAll() {
    for (auto &[name, b] : boxes_) b->close();
    boxes_.clear();
}

void BoxStore::finishOpen(const QString &name, std::exception_ptr error) {
    auto it = opening_.find(name);
    if (it == opening_.end()) return;
    std::shared_ptr<PendingOpen> pending = it->second;
    // Removed before anyone is woken: `resume()` runs the waiter right here, and it may start
    // another open that changes `opening_`. The local pointer keeps the state alive meanwhile.
    opening_.erase(it);
    pending->done = true;
    pending->error = error;
    for (std::coroutine_handle<> waiter : std::exchange(pending->waiters, {})) waiter.resume();
}

// The box must already be in `boxes_`, since its path and write position are taken from there.
void BoxStore::noteCut(const BoxCut &cut) {
    logLine(QStringLiteral("Recovering corrupted box."));
    const BoxFile &file = anyBox(cut.box).file();
    logLine(QStringLiteral("[Box] %1: lost %2 byte(s) after its last whole frame at byte %3 of %4; the file as it "
                           "was is kept as %5")
                .arg(cut.box)
                .arg(cut.lostBytes)
                .arg(file.writePosition())
                .arg(file.boxPath(), cut.keptCopy));
    cuts_.push_back(cut);
}

}  // namespace box
