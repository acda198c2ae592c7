#include "cloud/server/fan_out.h"

#include "cloud/server/cloud_server.h"
#include "cloud/server/server_session.h"
#include "cloud/value/document_limits.h"
#include "cloud/wire/wire_protocol.h"
#include "core/utils/log.h"

#include <algorithm>
#include <optional>

namespace cloud::server {

namespace {

// A change the fan-out's thread encodes itself: a few documents of a few fields (a bill, an
// order). Any wider goes to its restaurant's worker with the rest of its batch.
constexpr size_t kSmallChangeDocuments = 8;
constexpr qint64 kSmallChangeFields = 256;

bool isSmall(const TargetChange &change) {
    if (change.members.size() + change.departed.size() > kSmallChangeDocuments) return false;
    for (const auto &d : change.members)
        if (!limits::fieldsAtMost(d.data, kSmallChangeFields)) return false;
    return true;
}

// The Gathering this thread is in, if any.
thread_local FanOut::Gathering *gathering = nullptr;

}  // namespace

// The last few changes a round encoded, and whether each was small: a commit's change is told
// to each of its listeners in turn, and each is encoded alike.
class FanOut::Recent {
public:
    struct Entry {
        TargetChange change;
        bool small = true;
        std::optional<CloudServer::ChangeBody> body;  // none until encoded
    };
    Entry &of(const TargetChange &change) {
        for (Entry &e : entries_)
            if (wire::encodesAlike(e.change, change)) return e;
        if (entries_.size() == kKept) entries_.pop_front();
        return entries_.emplace_back(Entry{change, isSmall(change), std::nullopt});
    }

private:
    static constexpr size_t kKept = 8;
    std::deque<Entry> entries_;
};

void ChangeOutbox::tell(ToldChange told) {
    {
        std::lock_guard hold(mutex_);
        told_.push_back(std::move(told));
        if (state_ != State::Idle) return;  // it joins what is queued, or waits for the worker
        state_ = State::Queued;
    }
    enqueue();
}

void ChangeOutbox::enqueue() {
    std::lock_guard open(door_->mutex);
    if (door_->fanOut) door_->fanOut->queue(shared_from_this());
}

FanOut::FanOut(CloudServer &server) : server_(server), door_(std::make_shared<ChangeOutbox::Door>()) {
    door_->fanOut = this;
    thread_ = std::thread([this] { run(); });
}

FanOut::~FanOut() {
    stop();
}

std::shared_ptr<ChangeOutbox> FanOut::outbox(SessionRef session, Caller caller) {
    return std::shared_ptr<ChangeOutbox>(new ChangeOutbox(door_, std::move(session), std::move(caller)));
}

void FanOut::answer(std::vector<CommitAnswer> answers) {
    bool queued = false;
    {
        std::lock_guard hold(mutex_);
        queued = !stopping_ && (inRound_ || !ready_.empty());
        if (queued) ready_.emplace_back(std::move(answers));
    }
    if (queued) {
        wake();
        return;
    }
    // Nothing told before them is still here: they go at once.
    std::vector<Delivery> now;
    for (auto &a : answers) now.emplace_back(std::move(a));
    deliver(std::move(now));
}

void FanOut::tellNow(SessionRef session, ToldChange told) {
    std::vector<ToldChange> one;
    one.push_back(std::move(told));
    std::vector<Delivery> now;
    now.emplace_back(Batch{std::move(session), encodeAll(server_, std::move(one))});
    deliver(std::move(now));
}

void FanOut::stop() {
    {
        std::lock_guard open(door_->mutex);
        door_->fanOut = nullptr;
    }
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
        ready_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FanOut::queue(Ready ready) {
    {
        std::lock_guard hold(mutex_);
        if (stopping_) return;
        ready_.push_back(std::move(ready));
    }
    wake();
}

void FanOut::wake() {
    if (gathering && &gathering->fanOut_ == this) {
        gathering->owed_ = true;
        return;
    }
    wake_.notify_one();
}

FanOut::Gathering::Gathering(FanOut &fanOut) : fanOut_(fanOut), outer_(std::exchange(gathering, this)) {}

FanOut::Gathering::~Gathering() {
    gathering = outer_;
    if (owed_) fanOut_.wake();
}

void FanOut::run() {
    std::unique_lock hold(mutex_);
    for (;;) {
        wake_.wait(hold, [&] { return stopping_ || !ready_.empty(); });
        if (stopping_) return;
        std::deque<Ready> round;
        round.swap(ready_);
        Recent recent;
        inRound_ = true;
        hold.unlock();
        std::vector<Delivery> deliveries;
        for (Ready &ready : round) {
            if (auto *answers = std::get_if<std::vector<CommitAnswer>>(&ready)) {
                for (auto &a : *answers) deliveries.emplace_back(std::move(a));
                continue;
            }
            const std::shared_ptr<ChangeOutbox> outbox = std::get<std::shared_ptr<ChangeOutbox>>(std::move(ready));
            std::vector<ToldChange> told;
            bool small = true;
            {
                std::lock_guard taking(outbox->mutex_);
                told.swap(outbox->told_);
                small = std::all_of(told.begin(), told.end(),
                                    [&](const ToldChange &t) { return recent.of(t.change).small; });
                // What it is told from now on queues it again, behind what is queued now.
                outbox->state_ = small ? ChangeOutbox::State::Idle : ChangeOutbox::State::Away;
            }
            if (small) {
                deliveries.emplace_back(Batch{outbox->session_, encodeAll(server_, std::move(told), &recent)});
                continue;
            }
            // Its restaurant's worker encodes it; what it is told meanwhile waits behind it.
            CloudServer *server = &server_;
            server_.post(outbox->caller_, [server, outbox, told = std::move(told)]() mutable {
                std::vector<Delivery> wide;
                wide.emplace_back(Batch{outbox->session_, encodeAll(*server, std::move(told))});
                deliver(std::move(wide));
                {
                    std::lock_guard back(outbox->mutex_);
                    if (outbox->told_.empty()) {
                        outbox->state_ = ChangeOutbox::State::Idle;
                        return;
                    }
                    outbox->state_ = ChangeOutbox::State::Queued;
                }
                outbox->enqueue();
            });
        }
        if (!deliveries.empty()) deliver(std::move(deliveries));
        hold.lock();
        inRound_ = false;
    }
}

std::vector<HeardChange> FanOut::encodeAll(CloudServer &server, std::vector<ToldChange> told, Recent *recent) {
    std::vector<HeardChange> heard;
    heard.reserve(told.size());
    for (auto &t : told) {
        HeardChange h{std::move(t), {}, 0};
        try {
            std::optional<CloudServer::ChangeBody> *known = recent ? &recent->of(h.told.change).body : nullptr;
            if (known && !*known) *known = server.changeBody(h.told.change);
            const CloudServer::ChangeBody body = known ? **known : server.changeBody(h.told.change);
            h.message = wire::encodeChangeMessage(h.told.listenId, body.bytes);
            h.fields = body.fields;
        } catch (const std::exception &e) {
            // Nothing to send: the device hears of this listener again with its next change.
            logLine(QStringLiteral("[cloud-server] a change of listen %1 could not be encoded: %2")
                        .arg(h.told.listenId)
                        .arg(QString::fromUtf8(e.what())));
        }
        heard.push_back(std::move(h));
    }
    return heard;
}

void FanOut::deliver(std::vector<Delivery> deliveries) {
    // Split by loop, each loop's share in the order given: a session's changes and answers all
    // go to its one loop, so their order holds.
    std::vector<std::pair<LoopRelay *, std::vector<Delivery>>> byLoop;
    for (Delivery &d : deliveries) {
        const SessionRef &to = std::visit([](const auto &one) -> const SessionRef & { return one.session; }, d);
        if (!to.loop) continue;
        auto share = std::find_if(byLoop.begin(), byLoop.end(), [&](const auto &s) { return s.first == to.loop.get(); });
        if (share == byLoop.end()) share = byLoop.insert(byLoop.end(), {to.loop.get(), {}});
        share->second.push_back(std::move(d));
    }
    for (auto &[loop, share] : byLoop) {
        auto all = std::make_shared<std::vector<Delivery>>(std::move(share));
        // The loop is held by the session refs inside.
        loop->toLoop([all] {
            // Each connection's frames of the round go out together once all are given.
            std::vector<QPointer<ServerSession>> held;
            const auto holding = [&held](ServerSession *s) {
                if (s->hold()) held.emplace_back(s);
            };
            for (const Delivery &d : *all) {
                if (const auto *batch = std::get_if<Batch>(&d)) {
                    if (ServerSession *s = batch->session.session) {
                        holding(s);
                        s->heard(batch->heard);
                    }
                } else if (ServerSession *s = std::get<CommitAnswer>(d).session.session) {
                    holding(s);
                    s->committed(std::get<CommitAnswer>(d).bytes);
                }
            }
            for (const QPointer<ServerSession> &s : held)
                if (s) s->release();
        });
    }
}

}  // namespace cloud::server
