/*
 * Sends raw bytes to a named Windows printer and lists the printers by name, compiled only on
 * Windows. Printing opens the printer, asks whether it is offline, then nests one page inside one
 * document and closes them in reverse order. Each failure comes back as false, and exceptions stop
 * here.
 */
#if defined(_WIN32)

#include "platform/system_print_queue.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace {

// Offline, in error, or not available; any failure to ask answers "not offline".
bool printerOffline(HANDLE printer) {
    try {
        DWORD needed = 0;
        // The first call passes no buffer and only learns the size; the second fills a buffer of
        // that size.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        if (needed == 0) return false;
        std::vector<BYTE> buffer(needed);
        if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
        const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
        if (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) return true;
        // Any one bit of the mask is enough.
        return (info->Status & 0x1082) != 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool SystemRawPrinter::printRaw(const QString &printerName, const QByteArray &bytes) {
    // Nothing to print counts as done, without opening the printer.
    if (bytes.isEmpty()) return true;
    std::wstring name = printerName.toStdWString();
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
    // Tells the catch block whether a document is open and must be ended before the handle is
    // closed.
    bool docStarted = false;
    try {
        if (printerOffline(printer)) {
            ClosePrinter(printer);
            return false;
        }
        std::wstring docName = QString::fromLatin1(kJobName).toStdWString();
        std::wstring dataType = L"RAW";
        DOC_INFO_1W doc{};
        doc.pDocName = docName.data();
        doc.pOutputFile = nullptr;
        doc.pDatatype = dataType.data();
        if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
            ClosePrinter(printer);
            return false;
        }
        docStarted = true;
        if (!StartPagePrinter(printer)) {
            EndDocPrinter(printer);
            ClosePrinter(printer);
            return false;
        }
        // WritePrinter takes a non-const pointer, hence the copy.
        std::vector<BYTE> data(bytes.begin(), bytes.end());
        DWORD written = 0;
        const BOOL ok = WritePrinter(printer, data.data(), static_cast<DWORD>(data.size()), &written);
        EndPagePrinter(printer);
        // A short write is a failure too: 100 of 120 bytes written gives false.
        const bool result = ok && written == static_cast<DWORD>(data.size());
        EndDocPrinter(printer);
        ClosePrinter(printer);
        return result;
    } catch (...) {
        if (docStarted) EndDocPrinter(printer);
        ClosePrinter(printer);
        return false;
    }
}

QStringList SystemRawPrinter::installedPrinters() {
    QStringList names;
    try {
        const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
        DWORD needed = 0;
        DWORD returned = 0;
        EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
        if (needed == 0) return names;
        // The buffer also holds the strings the entries point to, so it must outlive the loop.
        std::vector<BYTE> buffer(needed);
        if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned)) return names;
        const auto *infos = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.data());
        for (DWORD i = 0; i < returned; ++i) {
            if (infos[i].pPrinterName) names.append(QString::fromWCharArray(infos[i].pPrinterName));
        }
    } catch (...) {
        // Names gathered before the exception are still returned.
        return names;
    }
    return names;
}

#endif
