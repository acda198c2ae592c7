/*
 * Looks up a theme sound on disk, folder by folder, and lists the folders to search in order of
 * precedence.
 */
#include "core/sound/sound_theme.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> freedesktopSound(const QString &name, const QStringList &dataDirs) {
    // The folder outranks the extension: a .wav in the first folder wins over an .oga in the
    // second.
    for (const QString &dir : dataDirs) {
        for (const char *extension : {".oga", ".ogg", ".wav"}) {
            const QString file = QDir(dir).filePath(QStringLiteral("sounds/freedesktop/stereo/") + name +
                                                    QString::fromLatin1(extension));
            if (QFileInfo(file).isFile()) return file;
        }
    }
    return std::nullopt;
}

QStringList xdgDataDirs() {
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A variable set to the empty text counts as unset.
    dirs << (home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home);
    const QString shared = qEnvironmentVariable("XDG_DATA_DIRS");
    for (const QString &dir : (shared.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : shared)
                                  .split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << dir;
    return dirs;
}
