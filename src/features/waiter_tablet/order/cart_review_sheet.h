#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/widgets_fwd.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace features::waiter_tablet {

struct CartItem;
class VegMark;

// The last step of an order: the cart's lines with steppers and notes, the voice note, the
// totals and CONFIRM ORDER, which writes the order and moves on to the order-sent screen.
class CartReviewSheet : public DialogRoute {
    Q_OBJECT
public:
    CartReviewSheet(state::ProviderContainer &container, int64_t table, int64_t seat);
    static CartReviewSheet *open(QWidget *from, state::ProviderContainer &container, int64_t table, int64_t seat);

    bool saving() const { return saving_; }
    void confirm();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Add Items, Add Voice and Cancel in a row, or Cancel on a row of its own when the three
    // labels would not fit (a phone).
    void placeLowerButtons();
    struct LineRow {
        QWidget *card = nullptr;
        QWidget *thumb = nullptr;    // the line's photo, or a leaf or meal icon
        VegMark *vegMark = nullptr;
        std::optional<QString> thumbFor;  // what the thumbnail shows now: the image path, or "veg"/"other"
        QLabel *name = nullptr;
        QLabel *price = nullptr;
        QLabel *quantity = nullptr;
        QLabel *note = nullptr;
        QLabel *noteIcon = nullptr;  // before "Add note…"
        QLabel *editIcon = nullptr;  // after a note's chips
    };
    void refresh();
    void fillLine(int index, const CartItem &line, double unitPrice);
    LineRow makeLine(int index);
    void editNote(int index);
    void requestTab(int tab);

    state::ProviderWatcher *watcher_;
    int64_t table_;
    int64_t seat_;
    bool saving_ = false;
    QLabel *title_;
    QLabel *subtitle_;
    QWidget *voice_;
    QLabel *voiceTitle_;
    QLabel *voiceLine_;
    QLabel *empty_;
    QVBoxLayout *lines_;
    std::vector<LineRow> rows_;
    QLabel *subtotal_;
    QLabel *total_;
    AppButton *confirm_;
    AppButton *addItems_;
    AppButton *addVoice_;
    AppButton *cancel_;
    QGridLayout *lower_;
    int lowerLayout_ = 0;  // how the lower buttons are placed now
};

}  // namespace features::waiter_tablet
