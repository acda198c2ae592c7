#include "core/printer/raster_output.h"

#include "core/utils/background_worker.h"
#include "core/printer/escstar_bands.h"
#include "core/utils/async.h"
#include "core/utils/log.h"

#include <QCoreApplication>

#include <coroutine>
#include <deque>
#include <stdexcept>
#include <type_traits>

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

class ImmediateRenderer final : public Renderer {
public:
    QCoro::Task<QImage> render(QImage picture) override { co_return picture; }
    QCoro::Task<QByteArray> readPixels(QImage image) override { co_return escstar::rgbaBytes(image); }
};

Renderer *&installedRenderer() {
    static Renderer *r = nullptr;
    return r;
}

Renderer &renderer() {
    static ImmediateRenderer immediate;
    Renderer *r = installedRenderer();
    return r ? *r : immediate;
}

// Logs the `step` that outlived its bound and throws `error`.
[[noreturn]] void timedOut(const QString &step, const QString &size, const QString &stuck, const char *error) {
    logLine(QStringLiteral("[Raster] %1 %2 TIMED OUT after %3s \u2014 %4 unresponsive")
                .arg(step, size)
                .arg(kReadbackTimeoutSeconds)
                .arg(stuck));
    throw RasterTimeout(error, kReadbackTimeoutSeconds);
}

// Ends the drawing, renders it and reads its pixels (four bytes each, all of them), each step
// bounded at 15 seconds.
QCoro::Task<QByteArray> readbackRgba(RasterCanvas canvas) {
    const int width = canvas.width(), height = canvas.height();
    const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
    logLine(QStringLiteral("[Raster] toImage %1\u2026").arg(size));
    constexpr int64_t boundMs = kReadbackTimeoutSeconds * 1000;
    // A late image is simply dropped when it arrives.
    auto rendering = async::withTimeout(renderer().render(canvas.finish()), boundMs);
    const std::optional<QImage> image = co_await std::move(rendering);
    if (!image) timedOut(QStringLiteral("toImage"), size, QStringLiteral("raster thread"), "GPU raster timed out");
    auto reading = async::withTimeout(renderer().readPixels(*image), boundMs);
    const std::optional<QByteArray> rgba = co_await std::move(reading);
    if (!rgba) timedOut(QStringLiteral("readback"), size, QStringLiteral("GPU readback"), "GPU readback timed out");
    if (rgba->isEmpty()) {
        logLine(QStringLiteral("[Raster] toImage %1 FAILED: null readback (GPU context lost?)").arg(size));
        throw std::logic_error("GPU raster readback returned null");
    }
    logLine(QStringLiteral("[Raster] toImage %1 done").arg(size));
    if (rgba->size() < qsizetype(width) * height * 4) throw std::logic_error("GPU raster readback returned null");
    co_return *rgba;
}

// Reads the canvas's pixels on the raster turn, then makes `make(rgba, width, height)` off the
// main thread.
template <typename Make>
auto fromPixels(RasterCanvas canvas, Make make) -> QCoro::Task<std::invoke_result_t<Make, QByteArray, int, int>> {
    co_await TurnAwaiter{};
    TurnHold hold;
    const int w = canvas.width(), h = canvas.height();
    auto readback = readbackRgba(std::move(canvas));
    const QByteArray rgba = co_await std::move(readback);
    // Named task: temporaries inside a co_await expression are fragile with GCC 12.
    auto making = offMain([rgba, w, h, make]() { return make(rgba, w, h); });
    co_return co_await std::move(making);
}

}  // namespace

void setRenderer(Renderer *r) {
    installedRenderer() = r;
}

QCoro::Task<QByteArray> canvasToEscStar(RasterCanvas canvas) {
    return fromPixels(std::move(canvas), [](const QByteArray &rgba, int w, int h) {
        return escstar::packBands(rgba, w, h);
    });
}

QCoro::Task<QImage> canvasToImage(RasterCanvas canvas) {
    return fromPixels(std::move(canvas), [](const QByteArray &rgba, int w, int h) {
        return escstar::threshold(reinterpret_cast<const uchar *>(rgba.constData()), w, h);
    });
}

}  // namespace raster
