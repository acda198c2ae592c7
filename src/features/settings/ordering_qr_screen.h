#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QWidget>

namespace features::settings {

struct OrderingQrKind;
class OrderingQrSticker;

// "Delivery QR" and "Parcel QR": the ordering link as a sticker, the link with its copy button
// ("<key>.link", "<key>.copy"), "<key>.print" and "<key>.save" (the sticker to the gallery). Without a restaurant only the message shows
// ("<key>.noRestaurant").
class OrderingQrScreen : public WatchedWidget {
    Q_OBJECT
public:
    explicit OrderingQrScreen(const OrderingQrKind &kind, state::ProviderContainer &container,
                              QWidget *parent = nullptr);

private:
    void refresh() override;
    void print();
    void saveToGallery();
    void share();
    void updateButtons();
    QString link() const;

    const OrderingQrKind &kind_;
    OrderingQrSticker *sticker_ = nullptr;
    AppButton *print_ = nullptr;
    AppButton *save_ = nullptr;
    AppButton *share_ = nullptr;
    bool busy_ = false;
};

}  // namespace features::settings
