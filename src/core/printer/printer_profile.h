#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

// The printer capability profile "default": the code pages a generic ESC/POS printer knows.
// Every ticket loads it first; no byte depends on it.
struct PrinterProfile {
    QString name;
    QList<QPair<int, QString>> codePages;
};

// Loaded once per run and kept.
QCoro::Task<PrinterProfile> loadPrinterProfile();
