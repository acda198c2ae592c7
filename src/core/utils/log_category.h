#pragma once

#include "core/utils/log.h"

#include <QLoggingCategory>
#include <QString>

#include <utility>

namespace utils {

// The log of one area: each line reaches the log file exactly as "[Tag] text" (through logLine,
// with the tag the log's readers know), and the area's debug lines stay off unless Qt's logging
// rules switch its category on (QT_LOGGING_RULES="zerbano.settings.debug=true").
//
//   // src/features/settings/settings_log.h
//   inline const utils::LogCategory settingsLog("zerbano.settings", QStringLiteral("settings"));
//   settingsLog(QStringLiteral("save failed: %1").arg(cause));   // "[settings] save failed: ..."
class LogCategory {
public:
    // `name` must outlive the category (a string literal).
    LogCategory(const char *name, QString tag) : category_(name, QtInfoMsg), tag_(std::move(tag)) {}
    LogCategory(const LogCategory &) = delete;
    LogCategory &operator=(const LogCategory &) = delete;

    // Logs "[Tag] text".
    void operator()(const QString &text) const { logLine(line(text)); }
    // Logs "[Tag] text" only while the category's debug lines are switched on.
    void debug(const QString &text) const {
        if (category_.isDebugEnabled()) logLine(line(text));
    }

    QString line(const QString &text) const { return QLatin1Char('[') + tag_ + QLatin1String("] ") + text; }
    const QLoggingCategory &category() const { return category_; }
    const QString &tag() const { return tag_; }

private:
    QLoggingCategory category_;
    QString tag_;
};

}  // namespace utils
