#include "core/printer/raster_output.h"

#include "core/printer/background_worker.h"
#include "core/printer/escstar_bands.h"
#include "core/utils/log.h"

#include <QCoreApplication>

#include <coroutine>
#include <deque>
#include <stdexcept>

namespace raster {

namespace {

// The raster turn: who holds it and who waits, touched on the user-interface thread only.
struct Turn {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;
};

Turn &turn() {
    static Turn t;
    return t;
}

struct TurnAwaiter {
    bool await_ready() {
        if (turn().busy) return false;
        turn().busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> h) { turn().waiting.push_back(h); }
    void await_resume() const noexcept {}
};

// Hands the turn to the next waiter (from the event loop, never from inside the job).
struct TurnHold {
    TurnHold() = default;
    TurnHold(const TurnHold &) = delete;
    ~TurnHold() {
        Turn &t = turn();
        if (t.waiting.empty()) {
            t.busy = false;
            return;
        }
        const std::coroutine_handle<> next = t.waiting.front();
        t.waiting.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next]() { next.resume(); }, Qt::QueuedConnection);
    }
};

}  // namespace

QByteArray readbackRgba(RasterCanvas &canvas, int &width, int &height) {
    width = canvas.width();
    height = canvas.height();
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    logLine(QStringLiteral("[Raster] toImage %1\u2026").arg(size));
    const QImage image = canvas.finish();
    if (image.isNull()) {
        logLine(QStringLiteral("[Raster] toImage %1 FAILED: null readback (GPU context lost?)").arg(size));
        throw std::logic_error("GPU raster readback returned null");
    }
    QByteArray rgba = escstar::rgbaBytes(image);
    logLine(QStringLiteral("[Raster] toImage %1 done").arg(size));
    return rgba;
}

QCoro::Task<QByteArray> canvasToEscStar(RasterCanvas canvas) {
    co_await TurnAwaiter{};
    TurnHold hold;
    int w = 0, h = 0;
    const QByteArray rgba = readbackRgba(canvas, w, h);
    // Named task: temporaries inside a co_await expression are fragile with GCC 12.
    auto packing = offMain([rgba, w, h]() { return escstar::packBands(rgba, w, h); });
    co_return co_await std::move(packing);
}

QCoro::Task<QImage> canvasToImage(RasterCanvas canvas) {
    co_await TurnAwaiter{};
    TurnHold hold;
    int w = 0, h = 0;
    const QByteArray rgba = readbackRgba(canvas, w, h);
    auto thresholding =
        offMain([rgba, w, h]() { return escstar::threshold(reinterpret_cast<const uchar *>(rgba.constData()), w, h); });
    co_return co_await std::move(thresholding);
}

}  // namespace raster
