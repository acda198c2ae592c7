#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The local copy of the restaurant's receipt logo: "logo.bin" (the bytes as downloaded) and
// "logo.src" (the link they came from) in the "branding" folder under the data root.
// Fetched once per link; one cache for the whole process, used on the user-interface thread.
class LogoCache {
public:
    // Downloads larger than this are refused before they reach the disk.
    static constexpr qint64 kMaxDownloadBytes = 5 * 1024 * 1024;
    static constexpr int kFetchTimeoutMs = 4000;

    // "<LOCALAPPDATA>/Zerbano/branding" (the variable read at each call), else "branding"
    // under the documents folder.
    static QString folder();

    // The path of the local copy of the logo at `link`, or none: a blank link, a failed or
    // refused download, or a link that is not http or https.
    static QCoro::Task<std::optional<QString>> get(std::optional<QString> link);

    // Forgets the remembered link and deletes the cache folder with its contents.
    static QCoro::Task<> clear();
};
