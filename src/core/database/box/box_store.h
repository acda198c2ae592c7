#pragma once

#include "core/database/box/box.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>
#include <map>
#include <memory>

namespace box {

// The named boxes of one folder. Box names are lower-cased. Kinds are registered before the
// boxes that hold them open; a box is read whole off the UI thread and then served from memory
// (a box decoded when read keeps where each record lies, and reads it from the file when asked).
class BoxStore {
public:
    BoxStore() = default;
    ~BoxStore();
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;

    // Every box opened later lives in `folder` (a trailing separator dropped, created when missing).
    void setFolder(QString folder);
    const QString &folder() const { return folder_; }

    template <RecordAdapter A>
    void registerAdapter() {
        types_->registerAdapter<A>();
    }
    const TypeRegistry &types() const { return *types_; }

    // Opening an open box returns it; a second open while the first runs waits for it.
    template <typename T>
    QCoro::Task<TypedBox<T> *> openBox(QString name, Decoding decoding = Decoding::atOpen);
    QCoro::Task<UntypedBox *> openUntypedBox(QString name);

    bool isOpen(const QString &name) const;
    // True while a box is still being read off the UI thread.
    bool isOpening() const { return !opening_.empty(); }
    // The open box; BoxError when it is not open or holds another kind.
    template <typename T>
    TypedBox<T> &box(const QString &name) const {
        return as<TypedBox<T>>(name);
    }
    UntypedBox &untypedBox(const QString &name) const { return as<UntypedBox>(name); }
    BoxBase &anyBox(const QString &name) const;

    // Puts a stored record again under the box and key of its link.
    template <typename T>
    QCoro::Task<> save(std::shared_ptr<T> record);

    bool holdsInstance(const QString &box, const Key &key, const void *instance) const;

    // The boxes cut back to their last whole frame when they opened, in the order they opened.
    const std::vector<BoxCut> &cutBoxes() const { return cuts_; }
    // Closes every box and releases its lock (tests; the application keeps its boxes open).
    void closeAll();

    static QString normalizedName(const QString &name);

private:
    struct PendingOpen {
        std::vector<std::coroutine_handle<>> waiters;
        std::exception_ptr error;
        bool done = false;
    };
    // A plain pointer (the waiting frame keeps the state alive): GCC 12 destroys a ready
    // temporary awaiter twice.
    struct PendingAwaiter {
        PendingOpen *pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> h) { pending->waiters.push_back(h); }
        void await_resume() const {
            if (pending->error) std::rethrow_exception(pending->error);
        }
    };

    template <typename BoxT>
    BoxT &as(const QString &name) const;
    template <typename BoxT, typename Policy>
    QCoro::Task<BoxT *> open(QString name, Policy policy, Decoding decoding = Decoding::atOpen);
    void finishOpen(const QString &name, std::exception_ptr error);
    void noteCut(const BoxCut &cut);

    QString folder_;
    // Shared with a box read still running on a worker, which may outlive the store.
    std::shared_ptr<TypeRegistry> types_ = std::make_shared<TypeRegistry>();
    std::map<QString, std::unique_ptr<BoxBase>> boxes_;
    std::map<QString, std::shared_ptr<PendingOpen>> opening_;
    std::vector<BoxCut> cuts_;
    // Cleared when the store goes: an open whose read lands after that touches nothing of it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <typename BoxT>
BoxT &BoxStore::as(const QString &name) const {
    BoxBase &b = anyBox(name);
    if (auto *typed = dynamic_cast<BoxT *>(&b)) return *typed;
    throw BoxError(b.name(), "The box is open for another kind of value");
}

template <typename BoxT, typename Policy>
QCoro::Task<BoxT *> BoxStore::open(QString name, Policy policy, Decoding decoding) {
    name = normalizedName(name);
    if (isOpen(name)) co_return &as<BoxT>(name);
    if (auto it = opening_.find(name); it != opening_.end()) {
        const std::shared_ptr<PendingOpen> pending = it->second;
        co_await PendingAwaiter{pending.get()};
        co_return &as<BoxT>(name);
    }
    opening_.emplace(name, std::make_shared<PendingOpen>());
    const std::shared_ptr<bool> alive = alive_;
    try {
        if (folder_.isEmpty()) throw BoxError(name, "No box folder is set");
        auto reading = QtConcurrent::run(
            [folder = folder_, name, policy, types = types_, decoding] {
                return BoxT::load(folder, name, policy, types.get(), decoding);
            });
        auto loaded = co_await reading;
        if (!*alive) {
            loaded->file.reset();  // the finished read stays in its future; its lock must not
            throw BoxError(name, "The boxes were closed while the box was opening");
        }
        if (loaded->error) std::rethrow_exception(loaded->error);
        const std::optional<BoxCut> cut = loaded->cut;
        boxes_.emplace(name, std::make_unique<BoxT>(name, std::move(policy), std::move(*loaded), *types_, *this));
        if (cut) noteCut(*cut);
    } catch (...) {
        if (*alive) finishOpen(name, std::current_exception());
        throw;
    }
    finishOpen(name, nullptr);
    co_return &as<BoxT>(name);
}

template <typename T>
QCoro::Task<TypedBox<T> *> BoxStore::openBox(QString name, Decoding decoding) {
    const RecordCodec<T> *codec = types_->codecFor<T>();
    if (!codec) throw BoxError(name.toLower(), "No adapter is registered for the box's record kind");
    co_return co_await open<TypedBox<T>>(std::move(name), RecordPolicy<T>{codec}, decoding);
}

template <typename T>
QCoro::Task<> BoxStore::save(std::shared_ptr<T> record) {
    if (!record || !record->boxLink.isLinked()) throw BoxError(QString(), "This record is not stored in a box");
    TypedBox<T> &target = box<T>(record->boxLink.box);
    co_await target.save(std::move(record));
}

}  // namespace box
