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
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    setIconSize(QSize(compact ? 18 : 24, compact ? 18 : 24));
    // A teal tint that reads on the waiter's light cards and on the kitchen's dark tickets alike.
    const QColor accent = AppColors::neonGreen();
    setStyleSheet(QStringLiteral("QPushButton{background:rgba(%1,%2,%3,0.18);color:%4;border:1px solid %4;"
                                 "border-radius:22px;padding:0 14px 0 8px;text-align:left;font-weight:600;}")
                      .arg(accent.red())
                      .arg(accent.green())
                      .arg(accent.blue())
                      .arg(accent.lighter(130).name()));
    showMark();
    connect(this, &QPushButton::clicked, this, [this] { play(); });
}

void VoiceNotePlayer::showMark() {
    setIcon(failed_ ? Icon::icon(Icon::errorOutline, AppColors::error(), iconSize().width())
                    : Icon::icon(Icon::playArrow, AppColors::neonGreen().lighter(130), iconSize().width()));
}

QString VoiceNotePlayer::caption(std::optional<int64_t> durationMs, bool compact, const QString &label) {
    // The compact form is the length alone; the full form also says who spoke.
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
    // Only a failure changes the mark; a later tap tries again.
    if (!safe || !QDesktopServices::openUrl(url)) failed_ = true;
    showMark();
}

}  // namespace features::waiter
