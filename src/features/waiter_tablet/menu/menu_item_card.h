#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"
#include "models/menu.h"

#include <QAbstractButton>
#include <QFrame>

namespace features::waiter_tablet {

// A button of a menu card, painted: ADD (outlined in the accent colour) or a round − or +.
class MenuCardButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { add, step };
    MenuCardButton(Kind kind, const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind kind_;
};

// One item of the waiter's menu: picture, name with the veg mark, price for the order type, and
// ADD or a stepper. It watches only its own item's cart quantity and the order context, so a
// cart change repaints the cards it changed and nothing else. The frame, picture placeholder,
// texts and quantity are painted, not laid out from labels: a screenful of style-sheeted labels
// costs most of the menu's first paint.
class MenuItemCard : public QFrame {
    Q_OBJECT
    // What the card says, for the automation and a screen reader: "Paneer Tikka, ₹280, 2 in cart".
    Q_PROPERTY(QString text READ accessibleName)
public:
    static constexpr int kHeight = 112;

    MenuItemCard(const MenuItem &item, state::ProviderContainer &container, QWidget *parent = nullptr);
    const MenuItem &item() const { return item_; }
    // Takes a changed record of the same item in place.
    void setItem(const MenuItem &item);
    int64_t quantity() const { return quantity_; }
    int refreshes() const { return refreshes_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void tapAdd();
    void placeParts();
    QRect actionArea() const;
    QRect textArea() const;

    MenuItem item_;
    state::ProviderWatcher *watcher_;
    int64_t quantity_ = -1;
    int refreshes_ = 0;
    bool highlighted_ = false;
    bool stepper_ = false;
    QString priceText_;
    QWidget *badge_;
    QWidget *picture_ = nullptr;  // the item's photo; none: a painted placeholder
    MenuCardButton *add_;
    MenuCardButton *minus_;
    MenuCardButton *plus_;
    QLabel *count_ = nullptr;  // the stepper's quantity, a label the automation reads
};

}  // namespace features::waiter_tablet
