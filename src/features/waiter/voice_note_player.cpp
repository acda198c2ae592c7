#include "features/waiter/voice_note_player.h"

#include "core/theme/app_colors.h"
#include "core/theme/icon.h"

#include <QDesktopServices>
#include <QUrl>

namespace features::waiter {

VoiceNotePlayer::VoiceNotePlayer(QString url, std::optional<int64_t> durationMs, bool compact, QString label,
                                 QWidget *parent)
    : QPushButton(parent), url_(std::move(url)), caption_(caption(durationMs, compact, label)) {
    setObjectName(QStringLiteral("voiceNotePlayer"));
    setText(caption_);
    setIcon(Icon::icon(Icon::playArrow, AppColors::neonGreen(), 20));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    connect(this, &QPushButton::clicked, this, [this] { play(); });
}

QString VoiceNotePlayer::caption(std::optional<int64_t> durationMs, bool compact, const QString &label) {
    QString length = QStringLiteral("Voice note");
    if (durationMs) {
        const int64_t seconds = std::max<int64_t>(0, *durationMs / 1000);
        length = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return compact ? length : QStringLiteral("🎙 %1 · %2").arg(length, label);
}

void VoiceNotePlayer::play() {
    const QUrl url(url_);
    const QString scheme = url.scheme().toLower();
    const bool safe = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    failed_ = !safe || !QDesktopServices::openUrl(url);
    setIcon(failed_ ? Icon::icon(Icon::errorOutline, AppColors::error(), 20)
                    : Icon::icon(Icon::playArrow, AppColors::neonGreen(), 20));
}

}  // namespace features::waiter
