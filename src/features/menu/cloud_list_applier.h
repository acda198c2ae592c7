#pragma once

#include "core/firebase/cloud_list.h"
#include "core/utils/log.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace features::menu {

// Applies the lists of one live cloud collection to the device's store, one at a time.
// A list is remembered (before any write) by its snapshot number, so the same list offered
// again is not applied twice; a list offered while another is being written waits, and a
// newer waiting list replaces an older one. A list whose root is not the active root is
// passed over.
template <typename T>
class CloudListApplier : public std::enable_shared_from_this<CloudListApplier<T>> {
public:
    struct Steps {
        std::function<QCoro::Task<>(std::vector<T>, CloudListSource)> write;
        std::function<void()> reload;
        std::function<std::optional<QString>()> activeRoot;
        QString tag;
    };

    explicit CloudListApplier(Steps steps) : steps_(std::move(steps)) {}

    void offer(const CloudList<T> &list) {
        if (lastApplied_ && list.snapshot <= *lastApplied_) return;
        if (running_) {
            if (!waiting_ || waiting_->snapshot < list.snapshot) waiting_ = list;
            return;
        }
        run(list);
    }
    void forget() { lastApplied_.reset(); }
    // After this nothing is reloaded (the state container is going away).
    void stop() { stopped_ = true; }

    std::optional<uint64_t> lastApplied() const { return lastApplied_; }
    bool running() const { return running_; }

private:
    static QCoro::Task<> apply(std::shared_ptr<CloudListApplier> self, CloudList<T> list) {
        self->running_ = true;
        self->lastApplied_ = list.snapshot;
        const std::optional<QString> root = self->steps_.activeRoot();
        if (root && *root == list.root) {
            try {
                auto written = self->steps_.write(std::move(list.items), list.source);
                co_await written;
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[%1] apply failed: %2").arg(self->steps_.tag, QString::fromUtf8(e.what())));
            } catch (...) {
                logLine(QStringLiteral("[%1] apply failed").arg(self->steps_.tag));
            }
        } else {
            logLine(QStringLiteral("[%1] a list of another scope was passed over").arg(self->steps_.tag));
        }
        if (!self->stopped_) {
            try {
                self->steps_.reload();
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[%1] reload failed: %2").arg(self->steps_.tag, QString::fromUtf8(e.what())));
            }
        }
        self->running_ = false;
        if (auto next = std::exchange(self->waiting_, std::nullopt)) self->offer(*next);
    }
    void run(const CloudList<T> &list) {
        auto task = apply(this->shared_from_this(), list);
        (void)task;  // eager; ends by itself
    }

    Steps steps_;
    std::optional<uint64_t> lastApplied_;
    std::optional<CloudList<T>> waiting_;
    bool running_ = false;
    bool stopped_ = false;
};

}  // namespace features::menu
