#pragma once

#include <QCheckBox>

// A check box that spans a list row and ticks on a tap anywhere across it, not only on its box
// and text: a finger on a touch screen lands wherever the row is.
class RowCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit RowCheckBox(const QString &text, QWidget *parent = nullptr) : QCheckBox(text, parent) {}

protected:
    bool hitButton(const QPoint &pos) const override;
};
