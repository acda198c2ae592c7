#pragma once

#include "platform/printer_links.h"

// Raw jobs through the Windows spooler (under _WIN32) or CUPS (elsewhere). Jobs are named
// "Zerbano Receipt" and carry the bytes unchanged.
class SystemRawPrinter final : public SystemPrintQueue {
public:
    static constexpr const char *kJobName = "Zerbano Receipt";

    bool printRaw(const QString &printerName, const QByteArray &bytes) override;
    QStringList installedPrinters() override;
};
