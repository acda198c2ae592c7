/*
 * Works out which root documents a list of paths touches, and uses that to expand a commit under
 * one version number into the per-root form a storage implements.
 */
#include "cloud/engine/storage.h"

#include "cloud/value/path.h"

#include <algorithm>

namespace cloud::engine {

std::vector<QString> rootsOf(const std::vector<QString> &paths) {
    std::vector<QString> roots;
    for (const auto &p : paths) roots.push_back(paths::rootDocumentOf(p));
    if (roots.empty()) roots.push_back(QString());
    // std::unique drops only equal neighbours, so the sort comes first: roots b, a, b become a, b.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

void Storage::commit(const std::vector<StorageWrite> &writes, qint64 version, Timestamp commitTime,
                     const std::optional<AppliedBatch> &batch) {
    std::vector<QString> paths;
    for (const auto &w : writes) paths.push_back(w.path);
    RootVersions versions;
    for (const auto &root : rootsOf(paths)) versions[root] = version;
    commit(writes, versions, commitTime, batch);
}

}  // namespace cloud::engine
