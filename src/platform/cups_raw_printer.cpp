/*
 * Sends raw bytes to a CUPS queue as one job and lists the queues CUPS knows, on systems other
 * than Windows. A print first looks the queue up and turns it down if its options show that it
 * cannot take jobs. It then creates the job, opens one document, writes the bytes and finishes the
 * document, an order CUPS depends on. The calls block, and failures come back as false.
 */
#if !defined(_WIN32)

#include "platform/system_print_queue.h"

#include <cups/cups.h>

#include <memory>

namespace {

// Carries the array length because cupsFreeDests needs it; a single named destination counts as 1.
struct DestsDeleter {
    int count;
    void operator()(cups_dest_t *dests) const { cupsFreeDests(count, dests); }
};

// A missing option gives a null pointer, which becomes an empty QString and so matches none of the
// tests in refusesJobs.
QString option(cups_dest_t *dest, const char *name) {
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

// Stopped (printer-state 5), not accepting jobs, or reporting itself offline.
bool refusesJobs(cups_dest_t *dest) {
    if (option(dest, "printer-state") == QLatin1String("5")) return true;
    if (option(dest, "printer-is-accepting-jobs") == QLatin1String("false")) return true;
    return option(dest, "printer-state-reasons").contains(QLatin1String("offline"));
}

}  // namespace

bool SystemRawPrinter::printRaw(const QString &printerName, const QByteArray &bytes) {
    if (bytes.isEmpty()) return true;
    const QByteArray name = printerName.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) return false;
    std::unique_ptr<cups_dest_t, DestsDeleter> owned(dest, DestsDeleter{1});
    if (refusesJobs(dest)) return false;

    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), kJobName, 0, nullptr);
    if (job <= 0) return false;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, kJobName, CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The job already exists here, so it is cancelled instead of staying queued without a
        // document.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return false;
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(),
                                              static_cast<size_t>(bytes.size())) == HTTP_STATUS_CONTINUE;
    // Runs even when the write failed, so the open request is ended; true needs both results.
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) == IPP_STATUS_OK;
    return written && finished;
}

QStringList SystemRawPrinter::installedPrinters() {
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::unique_ptr<cups_dest_t, DestsDeleter> owned(dests, DestsDeleter{count});
    QStringList names;
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance) continue;  // instances are option sets of a listed queue
        if (dests[i].name) names.append(QString::fromUtf8(dests[i].name));
    }
    return names;
}

#endif
