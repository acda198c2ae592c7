#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/staff.h"

#include <QFrame>
#include <QWidget>

namespace features::floor {

class TableQrSticker;

// The bottom of a table card: the table's ordering link as a QR code, "Print" (a sticker on the
// receipt printer) and "Save" (the labelled sticker as a picture in the gallery). The two
// exclude each other while one runs. Controls: "tableQr.<number>.print" / ".save".
class TableQrPanel : public QWidget {
    Q_OBJECT
public:
    explicit TableQrPanel(const RestaurantTable &table, state::ProviderContainer &container, QWidget *parent = nullptr);

    QString link() const;
    TableQrSticker *sticker() const { return sticker_; }

private:
    void refresh();
    void save();
    void print();
    void setBusy(bool busy);

    RestaurantTable table_;
    state::ProviderWatcher *watcher_;
    TableQrSticker *sticker_;
    AppButton *print_;
    AppButton *save_;
    bool busy_ = false;
};

// The labelled sticker the gallery gets: restaurant name, "SCAN TO ORDER", the code, the table
// and its seats. Never shown: it is drawn off-screen at four times its size.
class TableQrSticker : public QFrame {
    Q_OBJECT
public:
    TableQrSticker(const RestaurantTable &table, const QString &link, QWidget *parent = nullptr);
    void setRestaurantName(const QString &name);

private:
    QLabel *name_;
};

}  // namespace features::floor
