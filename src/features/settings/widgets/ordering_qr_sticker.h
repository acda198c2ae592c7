#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QFrame>

namespace features::settings {

struct OrderingQrKind;

// The ordering sticker: the name in capitals, the call to scan, the link's QR code (220 square,
// a white margin of 10, error correction L), the label in a tinted chip and the footer; a white
// card 300 wide.
class OrderingQrSticker : public QFrame {
    Q_OBJECT
public:
    OrderingQrSticker(const OrderingQrKind &kind, const QString &link, QWidget *parent = nullptr);
    void setName(const QString &name);

private:
    QLabel *name_;
};

}  // namespace features::settings
