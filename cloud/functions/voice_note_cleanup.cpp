#include "cloud/functions/voice_note_cleanup.h"

#include "cloud/functions/order_number_trigger.h"
#include "core/utils/log.h"

namespace cloud::functions {

namespace {

bool doneWith(const QVariantMap &order) {
    const QString status = order.value(QStringLiteral("status")).toString();
    return status == QLatin1String("billed") || status == QLatin1String("completed") ||
           status == QLatin1String("cancelled");
}

}  // namespace

VoiceNoteCleanup::VoiceNoteCleanup(engine::Engine &engine, storage::ObjectStore &files) : files_(files) {
    // The engine keeps the observer; it reaches this object only while it lives.
    std::weak_ptr<int> alive = alive_;
    // Told on the thread that commits, inside the commit: the note goes after it.
    engine.addCommitObserver([this, alive, &engine](const std::vector<RemoteDocument> &documents) {
        if (alive.expired()) return;
        for (const auto &doc : documents) {
            const auto note = notePathAfter(doc);
            if (!note) continue;
            engine.runInTurn(note->section(QLatin1Char('/'), 1, 1), [this, alive, note = *note] {
                if (!alive.expired()) drop(note);
            });
        }
    });
}

std::optional<QString> VoiceNoteCleanup::notePathAfter(const RemoteDocument &written) {
    if (!OrderNumberTrigger::rootOfOrder(written.path)) return std::nullopt;
    if (written.exists &&
        (!doneWith(written.data) || written.data.value(QStringLiteral("voiceRecordingUrl")).toString().isEmpty()))
        return std::nullopt;
    // Notes are kept under the owner's root, also for an order of a further business.
    const QStringList segments = written.path.split(QLatin1Char('/'));
    return QStringLiteral("restaurants/%1/voice_orders/%2.m4a").arg(segments.at(1), segments.last());
}

void VoiceNoteCleanup::drop(const QString &note) {
    try {
        if (files_.drop(note))
            logLine(QStringLiteral("[Functions] voice note %1 removed: its order is done").arg(note));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[Functions] voice note %1 could not be removed: %2")
                    .arg(note, QString::fromUtf8(e.what())));
    }
}

}  // namespace cloud::functions
