#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace platform {

// An open-file dialog over `parent` (none when it is null) for one existing file shown by
// `filter`; the file's path, or none when the dialog was cancelled or closed.
QCoro::Task<std::optional<QString>> pickFile(QWidget *parent, QString title, QString filter);

}  // namespace platform
