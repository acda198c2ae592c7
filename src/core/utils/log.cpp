#include "core/utils/log.h"

#include <QDebug>
#include <QStringList>

#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
LogSink g_sink;
std::vector<QStringList *> g_captures;
// Lines from before the log file was first installed (the local store's opening), handed to it
// when it is, so a till's damage lines reach the file and not only a console nobody sees.
constexpr qsizetype kEarlyLines = 500;
QStringList g_early;
bool g_sinkEverSet = false;

}  // namespace

void logLine(const QString &text) {
    LogSink sink;
    {
        std::lock_guard lock(g_mutex);
        for (auto *c : g_captures) c->append(text);
        sink = g_sink;
        if (!sink && !g_sinkEverSet && g_early.size() < kEarlyLines) g_early.append(text);
    }
    if (sink)
        sink(text);
    else
        qDebug().noquote() << text;
}

void setLogSink(LogSink sink) {
    QStringList early;
    {
        std::lock_guard lock(g_mutex);
        g_sink = sink;
        if (sink && !g_sinkEverSet) {
            g_sinkEverSet = true;
            early.swap(g_early);
        }
    }
    for (const QString &line : early) sink(line);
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

QString describeError(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return QStringLiteral("unknown error");
}
