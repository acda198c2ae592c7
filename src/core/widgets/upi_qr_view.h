#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>
#include <QWidget>

// The on-screen UPI payment code: the title "SCAN & PAY  ₹<whole amount>", the QR code of the
// payment link (error correction L) in a white rounded box, and the caption naming the apps.
// The caption is white at half opacity: the view sits on the payment dialogs' dark panel.
class UpiQrView : public QWidget {
    Q_OBJECT
public:
    UpiQrView(const QString &upiId, const QString &payeeName, double amount, const QString &billNumber, int side,
              QWidget *parent = nullptr);

    const QString &link() const { return link_; }
    static QString title(double amount);

private:
    QString link_;
};
