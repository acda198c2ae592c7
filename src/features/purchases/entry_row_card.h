#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/purchases/purchase_entry_model.h"

#include <QWidget>

class RegionConfig;

namespace features::purchases {

// A field's label above a control, as the text fields show theirs (the entry screen's fields and
// its lines').
QWidget *labelledField(const QString &label, QWidget *control);

// One purchase line being typed: the item (typed, or linked to a stock item through the
// picker), its tax chip and delete button, then quantity, unit, category, unit cost, discount
// and the line total. Built once; `setRow` updates it in place. Six fields stand in one line
// from 560 wide, in two below that.
class EntryRowCard : public QWidget {
    Q_OBJECT
public:
    EntryRowCard(int index, const RegionConfig &region, QWidget *parent = nullptr);

    // What the card holds now.
    const EntryRow &row() const { return row_; }
    // Shows `row` (texts are replaced only where they differ, so typing keeps its place).
    void setRow(const EntryRow &row);
    void setIndex(int index);
    void setTaxText(const QString &text);
    void setCustomCategories(const QStringList &custom);
    void setDeletable(bool deletable);

signals:
    void changed();
    void pickRequested();
    void deleteRequested();
    void newCategoryRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void name(int index);
    void placeFields();
    void fillCategories();
    void showLinked();

    EntryRow row_;
    QStringList custom_;
    AppCard *card_;
    AppTextField *item_;
    IconButton *pick_;
    Chip *taxChip_;
    IconButton *delete_;
    AppTextField *qty_;
    QWidget *unitBox_;
    QComboBox *unit_;
    QWidget *unitLockedRow_;
    QLabel *unitLocked_;
    QWidget *categoryBox_;
    QComboBox *category_;
    QWidget *categoryLockedRow_;
    QLabel *categoryLocked_;
    AppTextField *unitCost_;
    AppTextField *discount_;
    QWidget *totalBox_;
    PriceText *total_;
    QGridLayout *fields_;
    bool wide_ = false;
    bool placed_ = false;
};

}  // namespace features::purchases
