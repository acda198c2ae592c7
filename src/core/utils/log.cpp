#include "core/utils/log.h"

#include <QDebug>
#include <QStringList>

#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
LogSink g_sink;
std::vector<QStringList *> g_captures;

}  // namespace

void logLine(const QString &text) {
    LogSink sink;
    {
        std::lock_guard lock(g_mutex);
        for (auto *c : g_captures) c->append(text);
        sink = g_sink;
    }
    if (sink)
        sink(text);
    else
        qDebug().noquote() << text;
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

struct LogCapture::Impl {
    QStringList lines;
};

LogCapture::LogCapture() : d(new Impl) {
    std::lock_guard lock(g_mutex);
    g_captures.push_back(&d->lines);
}

LogCapture::~LogCapture() {
    {
        std::lock_guard lock(g_mutex);
        std::erase(g_captures, &d->lines);
    }
    delete d;
}

const QStringList &LogCapture::lines() const { return d->lines; }

bool LogCapture::contains(const QString &fragment) const {
    for (const auto &l : d->lines)
        if (l.contains(fragment)) return true;
    return false;
}
