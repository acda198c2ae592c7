#pragma once

// A live stream that does not stay dead after an error: the error reaches the subscriber, then
// the stream is made again (so a scope or a sign-in that changed meanwhile counts) and listened
// to after min(2^n, 30) s for the n-th error in a row ("[<tag>] subscribing again in <s> s").
// A value resets the count.

#include "core/state/stream.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace state {

inline int64_t retryDelayMs(int errorsInARow) {
    const int64_t seconds = int64_t(1) << std::min(errorsInARow, 5);
    return std::min<int64_t>(seconds, 30) * 1000;
}

template <typename T>
Stream<T> retryingStream(QString tag, std::function<Stream<T>()> make) {
    return Stream<T>([tag, make](typename Stream<T>::OnData onData, typename Stream<T>::OnError onError) {
        struct Run {
            Subscription inner;
            Clock::TimerId timer = 0;
            int errors = 0;
            bool stopped = false;
        };
        auto run = std::make_shared<Run>();
        auto listen = std::make_shared<std::function<void()>>();
        std::weak_ptr<Run> weakRun = run;
        std::weak_ptr<std::function<void()>> weakListen = listen;
        *listen = [weakRun, weakListen, tag, make, onData, onError] {
            auto r = weakRun.lock();
            if (!r || r->stopped) return;
            r->timer = 0;
            r->inner = make().listen(
                [weakRun, onData](const T &value) {
                    if (auto r = weakRun.lock()) r->errors = 0;
                    onData(value);
                },
                [weakRun, weakListen, tag, onError](std::exception_ptr error) {
                    onError(error);
                    auto r = weakRun.lock();
                    auto again = weakListen.lock();
                    if (!r || !again || r->stopped || r->timer) return;
                    const int64_t delay = retryDelayMs(++r->errors);
                    logLine(QStringLiteral("[%1] subscribing again in %2 s").arg(tag).arg(delay / 1000));
                    r->timer = Clock::instance().schedule(delay, [again] { (*again)(); });
                });
        };
        (*listen)();
        return Subscription([run, listen] {
            run->stopped = true;
            if (run->timer) Clock::instance().cancel(run->timer);
            run->inner.cancel();
        });
    });
}

}  // namespace state
