#pragma once

#include "platform/printer_links.h"

// Raw TCP printing with QTcpSocket; every wait runs on the injectable clock.
class TcpPrinterLink final : public NetworkPrinterLink {
public:
    static constexpr int64_t kConnectMs = 6'000;
    static constexpr int64_t kDrainMs = 45'000;
    static constexpr int64_t kCloseMs = 5'000;

    QCoro::Task<bool> probe(QString host, int port, int64_t timeoutMs) override;
    QCoro::Task<> send(QString host, int port, QByteArray bytes, std::shared_ptr<WriteFlags> flags,
                       std::shared_ptr<LinkAbort> abort) override;
};
