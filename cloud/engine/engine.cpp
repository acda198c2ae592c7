#include "cloud/engine/engine.h"

#include "cloud/engine/query_runner.h"
#include "cloud/engine/resume_point.h"
#include "cloud/engine/staff_standing.h"
#include "cloud/model/write.h"
#include "cloud/value/document_limits.h"
#include "cloud/value/path.h"

#include "core/utils/log.h"

#include <QScopeGuard>

#include <chrono>
#include <map>
#include <set>

namespace cloud::engine {

Engine::Engine(std::unique_ptr<Storage> storage) : storage_(std::move(storage)), hub_(*storage_) {
    // Commits of other engines on a shared storage reach this engine's listeners too, after
    // this engine's own that came before them. Held (the storage's work takes its turn).
    storage_->setForeignCommitHandler([this](const std::vector<RemoteDocument> &changes) {
        markDurable(shown_);  // learnt after a flush: what was shown before is on disk too
        tellDurable();
        hub_.publish(changes);
    });
    storage_->setForeignInterest([this](const QString &root) { return hub_.follows(root); });
    // What the storage does on its own (learning other servers' commits) takes its turn too,
    // away from the event loop that heard of it: on a worker while a server runs the engine.
    std::weak_ptr<int> alive = alive_;
    storage_->setSerializer([this, alive](const std::function<void()> &work) {
        runInTurn(QString(), [this, alive, work] {
            if (alive.expired()) return;  // the engine is gone: nothing left to learn for
            std::lock_guard hold(mutex_);
            work();
        });
    });
}

std::size_t Engine::listenerCount() const {
    std::lock_guard hold(mutex_);
    return hub_.size();
}

qint64 Engine::version() const {
    std::lock_guard hold(mutex_);
    return storage_->lastVersion();
}

qint64 Engine::version(const QString &root) const {
    std::lock_guard hold(mutex_);
    return storage_->lastVersion(root);
}

void Engine::check(const Caller &caller, const AccessRequest &request) const {
    if (!rule_ || caller.privileged) return;
    if (auto refusal = rule_(caller, request)) throw *refusal;
}

bool Engine::shown(const Caller &caller, RemoteDocument &doc, QString *view) const {
    if (!view_ || caller.privileged || !doc.exists) return true;
    QString form;
    const bool may = view_(caller, doc.path, doc.data, form);
    if (view && !form.isEmpty() && !view->contains(form)) view->append(form).append(QLatin1Char(';'));
    return may;
}

void Engine::showAnswer(const Caller &caller, std::vector<RemoteDocument> &documents) const {
    if (!view_ || caller.privileged) return;
    std::erase_if(documents, [&](RemoteDocument &d) { return !shown(caller, d); });
}

TargetChange Engine::shownChange(const Caller &caller, const TargetChange &change) const {
    TargetChange out;
    out.reset = change.reset;
    out.version = change.version;
    out.view = change.view;
    for (RemoteDocument d : change.members) {
        if (shown(caller, d, &out.view)) {
            out.members.push_back(std::move(d));
        } else if (!change.reset) {
            // No longer the caller's to see (or never): gone from its result.
            out.departed.push_back(RemoteDocument{d.path, false, {}, d.version, {}, {}});
        }
    }
    for (RemoteDocument d : change.departed) {
        if (!shown(caller, d, &out.view)) d = RemoteDocument{d.path, false, {}, d.version, {}, {}};
        out.departed.push_back(std::move(d));
    }
    return out;
}

namespace {

// Documents with this many fields are kept once read: building them is the work, checking
// their version is not. At most so many fields are kept in all.
constexpr qint64 kWideFields = 512;
constexpr qint64 kMostWideFields = 4'000'000;

}  // namespace

std::optional<RemoteDocument> Engine::kept(const QString &path) const {
    std::lock_guard hold(wideMutex_);
    const auto known = wide_.constFind(path);
    if (known == wide_.constEnd()) return std::nullopt;
    return known->document;
}

std::optional<RemoteDocument> Engine::read(const QString &path, bool keep) {
    if (std::optional<RemoteDocument> known = kept(path)) {
        const std::optional<qint64> version = storage_->versionOf(path);
        if (version && *version == known->version) return known;
        std::lock_guard hold(wideMutex_);
        const auto stale = wide_.find(path);
        if (stale != wide_.end() && stale->document.version == known->version) {
            wideFields_ -= stale->fields;
            wide_.erase(stale);
        }
    }
    std::optional<RemoteDocument> doc = storage_->get(path);
    if (doc && keep) remember(*doc);
    return doc;
}

void Engine::remember(const RemoteDocument &doc) {
    qint64 fields = 0;
    if (doc.exists) {
        const auto counted = preparedFields_.find({doc.path, doc.version});
        fields = counted != preparedFields_.end() ? counted->second : limits::fieldCount(doc.data);
    }
    std::lock_guard hold(wideMutex_);
    auto known = wide_.find(doc.path);
    if (known != wide_.end()) {
        wideFields_ -= known->fields;
        retired_.push_back(std::move(known->document));
        wide_.erase(known);
    }
    if (!doc.exists || fields < kWideFields) return;
    if (wideFields_ + fields > kMostWideFields) {
        wide_.clear();
        wideFields_ = 0;
    }
    wide_.insert(doc.path, Wide{doc, fields});
    wideFields_ += fields;
}

void Engine::rememberStored(const CommitResult &result) {
    for (const auto &d : result.documents) remember(d);
}

namespace {

// The version of a root document's state an answer reflects (0 for an answer under many).
qint64 stateOf(const Storage &storage, const QString &root) {
    return root.isEmpty() ? 0 : storage.lastVersion(root);
}

}  // namespace

Engine::ReadMark Engine::readMark(const std::vector<RemoteDocument> &documents) const {
    ReadMark mark{shown_, false};
    for (const auto &d : documents)
        if (d.version > storage_->lastVersion(paths::rootDocumentOf(d.path))) mark.ahead = true;
    return mark;
}

RemoteDocument Engine::getDocument(const Caller &caller, const QString &path) {
    RemoteDocument out;
    ReadMark mark;
    {
        std::lock_guard hold(mutex_);
        const QString p = paths::checkDocument(path);
        auto doc = read(p);
        check(caller, {Access::Get, p, doc ? &doc->data : nullptr, nullptr, nullptr});
        out = doc ? *doc : RemoteDocument{p, false, {}, storage_->lastVersion(paths::rootDocumentOf(p)), {}, {}};
        if (!shown(caller, out))
            throw Error(ErrorCode::PermissionDenied, QStringLiteral("%1 may not read %2").arg(caller.uid, p));
        mark = readMark({out});
    }
    awaitDurable(mark);
    return out;
}

QueryResult Engine::runQuery(const Caller &caller, const QuerySpec &query) {
    QueryResult out;
    ReadMark mark;
    {
        std::lock_guard hold(mutex_);
        checkQuery(query);
        check(caller, {Access::List, query.collectionPath(), nullptr, nullptr, &query});
        out = QueryResult{engine::runQuery(*storage_, query), stateOf(*storage_, orderRoot(query))};
        showAnswer(caller, out.documents);
        mark = readMark(out.documents);
    }
    awaitDurable(mark);
    return out;
}

qint64 Engine::count(const Caller &caller, const QuerySpec &query) {
    qint64 n = 0;
    ReadMark mark;
    {
        std::lock_guard hold(mutex_);
        checkQuery(query);
        check(caller, {Access::List, query.collectionPath(), nullptr, nullptr, &query});
        n = countQuery(*storage_, query);
        mark = readMark({});
    }
    awaitDurable(mark);
    return n;
}

CommitResult Engine::replay(const Caller &caller, const AppliedBatch &batch, const std::vector<QString> &paths) const {
    // Only what the caller may read now: a batch sent again never shows more than the first answer.
    CommitResult r{batch.version, batch.commitTime, {}};
    for (const auto &path : paths) {
        auto doc = storage_->get(path);
        if (rule_ && !caller.privileged &&
            rule_(caller, {Access::Get, path, doc ? &doc->data : nullptr, nullptr, nullptr}))
            continue;
        r.documents.push_back(
            doc ? *doc : RemoteDocument{path, false, {}, storage_->lastVersion(paths::rootDocumentOf(path)), {}, {}});
    }
    showAnswer(caller, r.documents);
    return r;
}

QString Engine::batchKey(const Caller &caller, const QString &clientId) {
    // The signed-in account and its device together: one caller's numbers never answer another's.
    const QString kind = caller.privileged ? QStringLiteral("server") : QStringLiteral("account");
    return QStringLiteral("%1:%2:%3:%4").arg(kind).arg(caller.uid.size()).arg(caller.uid, clientId);
}

namespace {

void checkPrecondition(const Write &w, const std::optional<RemoteDocument> &current) {
    // An update always needs its document, whatever else it asks for.
    if (w.kind == Write::Kind::Update && !current)
        throw Error(ErrorCode::NotFound, QStringLiteral("no document to update at %1").arg(w.path));
    switch (w.precondition.kind) {
        case Precondition::Kind::None:
            return;
        case Precondition::Kind::Exists:
            if (!current) throw Error(ErrorCode::NotFound, QStringLiteral("no document at %1").arg(w.path));
            return;
        case Precondition::Kind::Missing:
            if (current) throw Error(ErrorCode::AlreadyExists, QStringLiteral("%1 already exists").arg(w.path));
            return;
        case Precondition::Kind::Version:
            if (!current || current->version != w.precondition.version)
                throw Error(ErrorCode::FailedPrecondition, QStringLiteral("%1 changed since it was read").arg(w.path));
            return;
    }
}

}  // namespace

void Engine::tell(const CommitResult &result) {
    hub_.publish(result.documents);
    for (const auto &observe : observers_) observe(result.documents);
}

void Engine::tellDurable() {
    qint64 durable = 0;
    {
        std::lock_guard hold(durableMutex_);
        durable = durable_;
    }
    while (!untold_.empty() && untold_.front().shown <= durable) {
        const Untold next = std::move(untold_.front());
        untold_.pop_front();
        for (const auto &r : next.results) tell(r);
    }
}

void Engine::markDurable(qint64 shown) {
    {
        std::lock_guard hold(durableMutex_);
        if (shown <= durable_) return;
        durable_ = shown;
    }
    durableMoved_.notify_all();
}

void Engine::awaitDurable(const ReadMark &mark) {
    if (!storage_->stagesCommits()) return;
    if (!mark.ahead) {
        // The stamps shown are being settled: they bring their commits to disk soon. Else (a
        // commit of another server seen ahead of its notification) the store is flushed here.
        std::unique_lock hold(durableMutex_);
        if (durable_ >= mark.shown) return;
        if (durableMoved_.wait_for(hold, std::chrono::seconds(1), [&] { return durable_ >= mark.shown; })) return;
    }
    storage_->makeDurable();
    markDurable(mark.shown);
}

CommitResult Engine::commit(const Caller &caller, const CommitRequest &request) {
    if (storage_->stagesCommits()) {
        auto out = commitStaged({CommitCall{caller, checkedRequest(request), nullptr}});
        if (const Error *e = std::get_if<Error>(&out.front())) throw *e;
        CommitResult result = std::get<CommitResult>(std::move(out.front()));
        showAnswer(caller, result.documents);
        return result;
    }
    std::vector<RemoteDocument> retired;  // freed once the engine is let go
    std::lock_guard hold(mutex_);
    bool fresh = false;
    CommitResult result = apply(caller, request, fresh);
    if (fresh) {
        rememberStored(result);
        tell(result);
    }
    retired.swap(retired_);
    showAnswer(caller, result.documents);
    return result;
}

std::vector<std::variant<CommitResult, Error>> Engine::commitGroup(const std::vector<CommitCall> &calls) {
    // A commit past the limits is answered before the group forms: it never reaches the
    // storage, so it never fails the others' step. Checked before the engine is taken: checking
    // the widest document holds no other restaurant's commit.
    std::vector<std::optional<Error>> refused(calls.size());
    std::vector<CommitCall> fit;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].prepared) {
            fit.push_back(calls[i]);  // checked by prepare()
            continue;
        }
        try {
            fit.push_back(CommitCall{calls[i].caller, checkedRequest(calls[i].request), nullptr});
        } catch (const Error &e) {
            refused[i] = e;
        }
    }
    std::vector<std::variant<CommitResult, Error>> fitOut;
    if (storage_->stagesCommits()) {
        fitOut = commitInGroups(fit);  // each stage takes the engine only to be numbered and told
    } else {
        std::vector<RemoteDocument> retired;
        {
            std::lock_guard hold(mutex_);
            fitOut = commitInGroups(fit);
            retired.swap(retired_);
        }
        // Freed in a turn of its own, not on the only lane of a storage that commits one at a time.
        if (!retired.empty())
            runInTurn(QString(), [gone = std::make_shared<std::vector<RemoteDocument>>(std::move(retired))] {});
    }
    for (size_t i = 0, next = 0; i < calls.size(); ++i) {
        if (refused[i]) continue;
        if (auto *result = std::get_if<CommitResult>(&fitOut[next])) showAnswer(calls[i].caller, result->documents);
        ++next;
    }
    if (fit.size() == calls.size()) return fitOut;
    std::vector<std::variant<CommitResult, Error>> out;
    out.reserve(calls.size());
    size_t next = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (refused[i])
            out.emplace_back(*refused[i]);
        else
            out.push_back(std::move(fitOut[next++]));
    }
    return out;
}

std::vector<std::variant<CommitResult, Error>> Engine::commitInGroups(const std::vector<CommitCall> &calls) {
    if (calls.empty()) return {};
    try {
        return storage_->stagesCommits() ? commitStaged(calls) : commitTogether(calls);
    } catch (const Error &e) {
        logLine(QStringLiteral("[cloud-engine] a group of %1 commits failed, committing each alone: %2")
                    .arg(calls.size())
                    .arg(e.toString()));
    }
    // One bad commit must not fail the others of the group: each is tried alone, and its error
    // tells only of its own writes.
    std::vector<std::variant<CommitResult, Error>> out;
    out.reserve(calls.size());
    for (const auto &c : calls) {
        try {
            out.emplace_back(commit(c.caller, c.request));
        } catch (const Error &e) {
            if (e.code() != ErrorCode::Internal) {
                out.emplace_back(e);
                continue;
            }
            logLine(QStringLiteral("[cloud-engine] commit of %1 failed: %2").arg(c.caller.uid, e.toString()));
            out.emplace_back(Error(ErrorCode::Internal, QStringLiteral("the server could not store this batch")));
        }
    }
    return out;
}

void Engine::applyEach(const std::vector<CommitCall> &calls, std::vector<std::variant<CommitResult, Error>> &out,
                       std::vector<size_t> &fresh) {
    for (const auto &c : calls) {
        try {
            bool isFresh = false;
            out.emplace_back(apply(c.caller, c.request, isFresh, true, c.prepared.get()));  // checked
            if (isFresh) fresh.push_back(out.size() - 1);
        } catch (const Error &e) {
            if (e.code() != ErrorCode::Internal) {
                out.emplace_back(e);
                continue;
            }
            if (!storage_->groupStands()) throw;  // the storage failed: the group is lost
            // Undone alone: the others of the group go on, and its error names none of theirs.
            logLine(QStringLiteral("[cloud-engine] commit of %1 failed: %2").arg(c.caller.uid, e.toString()));
            out.emplace_back(Error(ErrorCode::Internal, QStringLiteral("the server could not store this batch")));
        }
    }
}

std::vector<std::variant<CommitResult, Error>> Engine::commitTogether(const std::vector<CommitCall> &calls) {
    std::vector<std::variant<CommitResult, Error>> out;
    out.reserve(calls.size());
    std::vector<size_t> fresh;
    preparedFields_.clear();  // a group given up before it was stored leaves its own
    storage_->beginGroup();
    try {
        applyEach(calls, out, fresh);
        storage_->endGroup();
    } catch (...) {
        storage_->abortGroup();
        throw;
    }
    for (size_t i : fresh) rememberStored(std::get<CommitResult>(out[i]));
    preparedFields_.clear();
    for (size_t i : fresh) tell(std::get<CommitResult>(out[i]));
    return out;
}

std::vector<std::variant<CommitResult, Error>> Engine::commitStaged(const std::vector<CommitCall> &calls) {
    // The stage holds every document the group writes and every batch it records, so what is
    // read and checked here stays so until it is stored: a commit racing another on the same
    // document waits for it and then sees its outcome.
    StageKeys keys;
    std::set<QString> roots;
    for (const auto &c : calls) {
        std::vector<QString> written;
        for (const auto &w : c.request.writes) written.push_back(w.path);
        for (const auto &root : rootsOf(written)) roots.insert(root);
        keys.paths.insert(keys.paths.end(), written.begin(), written.end());
        if (!c.request.clientId.isEmpty()) keys.batches.push_back(batchKey(c.caller, c.request.clientId));
    }
    keys.roots.assign(roots.begin(), roots.end());
    storage_->openStage(keys);
    std::vector<std::variant<CommitResult, Error>> out;
    out.reserve(calls.size());
    std::vector<size_t> fresh;
    ReadMark mark;
    try {
        applyEach(calls, out, fresh);
        // Numbered without the engine: its readers and listeners are not held for the round trips,
        // and stages under other root documents are numbered meanwhile.
        std::set<size_t> lockIndexes;
        for (const auto &root : keys.roots) lockIndexes.insert(qHash(root) % kStampLocks);
        std::vector<std::unique_lock<std::mutex>> stamping;
        for (size_t i : lockIndexes) stamping.emplace_back(stampLocks_[i]);
        storage_->stamp();
        std::lock_guard hold(mutex_);
        storage_->showStamped();
        stamping.clear();
        if (!fresh.empty()) {
            Untold stamped{++shown_, {}};
            for (size_t i : fresh) stamped.results.push_back(std::get<CommitResult>(out[i]));
            untold_.push_back(std::move(stamped));
        }
        std::vector<RemoteDocument> answered;
        for (const auto &o : out)
            if (const auto *r = std::get_if<CommitResult>(&o))
                answered.insert(answered.end(), r->documents.begin(), r->documents.end());
        mark = readMark(answered);
    } catch (...) {
        storage_->drop();
        throw;
    }
    // Stored and seen: from here on nothing is thrown, or the group would be tried again. The
    // disk is waited for without the engine, so other stages are numbered meanwhile and their
    // flushes go together; listeners hear of the commits in order once each is durable.
    const bool settled = storage_->settle();
    if (settled && !fresh.empty()) markDurable(mark.shown);
    try {
        awaitDurable(mark);
    } catch (const Error &e) {
        // Written but not known to be on disk: a crash of the database could still take it back,
        // so it is not acknowledged. The device sends it again; its batch answers it then,
        // whether the write survived or not.
        logLine(QStringLiteral("[cloud-engine] a commit is stored but not known to be on disk: %1").arg(e.toString()));
        for (auto &o : out)
            if (std::holds_alternative<CommitResult>(o))
                o = Error(ErrorCode::Unavailable,
                          QStringLiteral("the write is not known to be on disk yet; it is sent again shortly"), 250);
    }
    std::lock_guard hold(mutex_);
    tellDurable();
    return out;
}

// What prepare() worked out of a commit's writes of kept wide documents.
struct Engine::Prepared {
    // A write as it applies after those before it in the request.
    struct Step {
        std::optional<QVariantMap> after;      // what applyWrite() makes of the document
        std::optional<QVariantMap> asIfEmpty;  // an update of a missing document, on an empty one
        std::optional<Error> overLimit;        // what it makes is past the limits
    };
    // A document as the steps found it and left it.
    struct Document {
        qint64 fromVersion = 0;
        std::shared_ptr<const PreparedWrite> rows;  // the storage's, of the state left
        qint64 fields = 0;                          // of the state left
    };
    std::vector<std::optional<Step>> steps;  // by write: set for those of `documents`
    std::map<QString, Document> documents;
};

Engine::CommitCall Engine::prepare(Caller caller, CommitRequest request) const {
    auto prepared = std::make_shared<Prepared>();
    CommitCall call{std::move(caller), checkedRequest(request), prepared};
    const std::vector<Write> &writes = call.request.writes;
    // Only documents kept wide: a narrow one costs its turn little, and reading one here would
    // need the engine. A server timestamp waits for the commit's time, so its document too.
    QSet<QString> timed;
    for (const auto &w : writes)
        if (takesServerTime(w)) timed.insert(w.path);
    std::map<QString, QVariantMap> found;
    std::map<QString, std::optional<QVariantMap>> states;
    for (const auto &w : writes) {
        if (states.contains(w.path) || timed.contains(w.path)) continue;
        if (std::optional<RemoteDocument> doc = kept(w.path)) {
            prepared->documents[w.path].fromVersion = doc->version;
            found.emplace(w.path, doc->data);
            states.emplace(w.path, std::move(doc->data));
        }
    }
    if (states.empty()) return call;
    prepared->steps.resize(writes.size());
    for (size_t k = 0; k < writes.size(); ++k) {
        const Write &w = writes[k];
        const auto state = states.find(w.path);
        if (state == states.end()) continue;
        Prepared::Step step;
        step.after = applyWrite(w, state->second, std::nullopt);
        if (w.kind == Write::Kind::Update && !state->second)
            step.asIfEmpty = applyWrite(w, QVariantMap(), std::nullopt);
        if (step.after) {
            try {
                limits::checkDocument(w.path, *step.after);
            } catch (const Error &e) {
                step.overLimit = e;
            }
        }
        state->second = step.after;
        prepared->steps[k] = std::move(step);
    }
    for (const auto &[path, state] : states) {
        if (!state) continue;
        Prepared::Document &d = prepared->documents[path];
        d.fields = limits::fieldCount(*state);
        d.rows = storage_->prepare(
            StorageWrite{path, RemoteDocument{path, true, *state, 0, {}, {}}, true, found.at(path), nullptr});
    }
    return call;
}

CommitRequest Engine::checkedRequest(const CommitRequest &request) {
    CommitRequest checked = request;
    for (auto &w : checked.writes) w = checkedWrite(std::move(w));
    if (!checked.clientId.isEmpty()) limits::checkId(checked.clientId, "client id");
    return checked;
}

CommitResult Engine::apply(const Caller &caller, const CommitRequest &given, bool &fresh, bool checkedBefore,
                           const Prepared *prepared) {
    const CommitRequest checked = checkedBefore ? CommitRequest() : checkedRequest(given);
    const CommitRequest &request = checkedBefore ? given : checked;
    const std::vector<Write> &writes = request.writes;
    // Other engines on the same storage wait until this commit is stored or given up.
    storage_->beginCommit();
    bool stored = false;
    const auto release = qScopeGuard([&] {
        if (!stored) storage_->abortCommit();
    });
    const QString key = request.clientId.isEmpty() ? QString() : batchKey(caller, request.clientId);
    std::optional<AppliedBatch> last;
    if (!key.isEmpty()) {
        last = storage_->lastBatch(key);
        if (last && request.batchId > last->batchId) last.reset();
    }
    Timestamp commitTime = Timestamp::now();
    if (commitTime < storage_->lastCommitTime()) commitTime = storage_->lastCommitTime();
    // The next version under each root document written; the answer names its first write's.
    std::vector<QString> written;
    for (const auto &w : writes) written.push_back(w.path);
    RootVersions versions;
    for (const auto &root : rootsOf(written)) versions[root] = storage_->lastVersion(root) + 1;
    const qint64 version = versions.at(writes.empty() ? QString() : paths::rootDocumentOf(writes.front().path));
    const auto versionOf = [&](const QString &path) { return versions.at(paths::rootDocumentOf(path)); };

    // Access is checked on every write first, also for a batch sent again.
    std::map<QString, std::optional<RemoteDocument>> working, before;
    std::vector<QString> order;
    QSet<QString> asPrepared;  // documents still as prepare() found them: its steps hold
    for (size_t k = 0; k < writes.size(); ++k) {
        const Write &w = writes[k];
        auto it = working.find(w.path);
        if (it == working.end()) {
            // Held (a storage that does not stage): the widest document is not built again to be
            // changed. What a group not stored yet holds is never kept.
            it = working.emplace(w.path, storage_->stagesCommits() ? storage_->get(w.path) : read(w.path, false)).first;
            before.emplace(w.path, it->second);
            order.push_back(w.path);
            if (prepared) {
                const auto found = prepared->documents.find(w.path);
                if (found != prepared->documents.end() && it->second &&
                    it->second->version == found->second.fromVersion)
                    asPrepared.insert(w.path);
            }
        }
        std::optional<RemoteDocument> &current = it->second;
        const Prepared::Step *step = asPrepared.contains(w.path) ? &*prepared->steps[k] : nullptr;
        auto data = step
                        ? step->after
                        : applyWrite(w, current ? std::optional<QVariantMap>(current->data) : std::nullopt, commitTime);
        // Access is weighed on the write as it would apply, before any precondition: a refused
        // write answers the same whether or not the document exists, or at which version.
        Access access = Access::Delete;
        std::optional<QVariantMap> asIfEmpty;
        if (w.kind == Write::Kind::Update && !current) {
            // An update of a missing document is weighed as it would apply to an empty one.
            access = Access::Update;
            asIfEmpty = step ? step->asIfEmpty : applyWrite(w, QVariantMap(), commitTime);
        } else if (w.kind != Write::Kind::Delete) {
            access = current ? Access::Update : Access::Create;
        }
        const QVariantMap *after = data ? &*data : (asIfEmpty ? &*asIfEmpty : nullptr);
        check(caller, {access, w.path, current ? &current->data : nullptr, after, nullptr});
        if (last) continue;  // weighed only, the stored documents stay as they are
        checkPrecondition(w, current);
        if (data) {
            if (!step)
                limits::checkDocument(w.path, *data);
            else if (step->overLimit)
                throw *step->overLimit;
            const Timestamp created = current ? current->createTime : commitTime;
            current = RemoteDocument{w.path, true, std::move(*data), versionOf(w.path), created, commitTime};
        } else {
            current.reset();
        }
    }
    if (last) return replay(caller, *last, order);

    std::vector<StorageWrite> storageWrites;
    std::vector<RemoteDocument> changes;
    for (const auto &path : order) {
        const auto &doc = working[path];
        const auto &was = before[path];
        StorageWrite write{path, doc, true, was ? std::optional<QVariantMap>(was->data) : std::nullopt, nullptr};
        if (asPrepared.contains(path)) {
            const Prepared::Document &p = prepared->documents.at(path);
            write.prepared = p.rows;
            // Counted for remember(), which runs held; a storage that stages remembers nothing.
            if (doc && !storage_->stagesCommits()) preparedFields_[{path, versionOf(path)}] = p.fields;
        }
        storageWrites.push_back(std::move(write));
        changes.push_back(doc ? *doc : RemoteDocument{path, false, {}, versionOf(path), {}, {}});
    }
    std::optional<AppliedBatch> batch;
    if (!key.isEmpty()) batch = AppliedBatch{key, request.batchId, version, commitTime};
    storage_->commit(storageWrites, versions, commitTime, batch);
    stored = true;
    fresh = true;
    return CommitResult{version, commitTime, changes};
}

namespace {

// A listener not sent its first change yet: what commits tell it meanwhile waits behind it.
struct Opening {
    std::mutex mutex;
    bool open = false;
    std::deque<TargetChange> held;
};

}  // namespace

ListenerId Engine::listen(const Caller &caller, const ListenTarget &target, TargetSink sink) {
    auto opening = std::make_shared<Opening>();
    // What the caller is shown is worked out where the change is told, inside the engine (a view
    // may read the store).
    const bool viewed = view_ && !caller.privileged;
    TargetSink told = [this, viewed, caller, opening, sink](const TargetChange &heard) {
        const TargetChange change = viewed ? shownChange(caller, heard) : heard;
        {
            std::lock_guard hold(opening->mutex);
            if (!opening->open) {
                opening->held.push_back(change);
                return;
            }
        }
        sink(change);
    };
    ListenerId id = 0;
    TargetChange first;
    ReadMark mark;
    {
        std::lock_guard hold(mutex_);
        std::tie(id, first) = startListening(caller, target, std::move(told));
        if (viewed) first = shownChange(caller, first);
        mark = readMark(first.members);
    }
    // The first change is sent once what it shows is durable, outside the engine.
    try {
        awaitDurable(mark);
    } catch (...) {
        unlisten(id);
        throw;
    }
    sink(first);
    for (;;) {
        std::deque<TargetChange> next;
        {
            std::lock_guard hold(opening->mutex);
            if (opening->held.empty()) {
                opening->open = true;
                break;
            }
            next.swap(opening->held);
        }
        for (const auto &change : next) sink(change);
    }
    return id;
}

std::pair<ListenerId, TargetChange> Engine::startListening(const Caller &caller, const ListenTarget &target,
                                                           TargetSink sink) {
    ListenTarget t = target;
    std::optional<RemoteDocument> document;
    if (t.query) {
        checkQuery(*t.query);
        check(caller, {Access::List, t.query->collectionPath(), nullptr, nullptr, &*t.query});
    } else {
        t.documentPath = paths::checkDocument(t.documentPath);
        document = read(t.documentPath);
        check(caller, {Access::Get, t.documentPath, document ? &document->data : nullptr, nullptr, nullptr});
    }
    // A document target's first change is the document just read: the widest is read once.
    return hub_.add(t, std::move(sink), stateOf(*storage_, orderRoot(t)), t.query ? nullptr : &document);
}

void Engine::unlisten(ListenerId id) {
    std::lock_guard hold(mutex_);
    hub_.remove(id);
}

void Engine::setTurnRunner(const void *key, TurnRunner runner) {
    std::lock_guard hold(runnerMutex_);
    runnerKey_ = key;
    runner_ = std::move(runner);
}

void Engine::clearTurnRunner(const void *key) {
    std::lock_guard hold(runnerMutex_);
    if (runnerKey_ != key) return;
    runnerKey_ = nullptr;
    runner_ = {};
}

void Engine::runInTurn(const QString &owner, std::function<void()> work) const {
    std::lock_guard hold(runnerMutex_);
    if (runner_)
        runner_(owner, std::move(work));
    else
        toEventLoop(std::move(work));
}

bool Engine::allowsStaff(const Caller &caller) const {
    if (!standing_) return true;
    return standing_->allows(caller, [this](const std::function<void()> &read) {
        std::lock_guard hold(mutex_);
        read();
    });
}

QCoro::Task<QVariant> Engine::callFunction(const Caller &caller, const QString &name, const QVariant &data) {
    auto it = functions_.constFind(name);
    if (it == functions_.constEnd()) throw Error(ErrorCode::NotFound, QStringLiteral("no function \"%1\"").arg(name));
    const CloudFunction fn = *it;
    if (!allowsStaff(caller))
        throw Error(ErrorCode::PermissionDenied, QStringLiteral("this staff member's access has ended"));
    auto answer = fn(caller, data);
    co_return co_await answer;
}

}  // namespace cloud::engine
