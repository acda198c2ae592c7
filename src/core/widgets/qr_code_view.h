#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace qr {
struct Symbol;
}

// A link's QR code (error correction L): square black modules on white inside a quiet margin of
// 10 within the side. A link that cannot be encoded draws white (logged).
class QrCodeView final : public QWidget {
    Q_OBJECT
public:
    QrCodeView(const QString &link, int side, QWidget *parent = nullptr);
    ~QrCodeView() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<qr::Symbol> symbol_;
};
