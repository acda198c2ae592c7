#pragma once

#include <QStringList>
#include <QWidget>

class Chip;
class QButtonGroup;

namespace features::channels {

// The partner and basis choices of the charges editor and the charge dialog: chips that wrap
// onto further lines (never scrolling sideways on a phone), one selected at a time.
class ChoiceChips : public QWidget {
    Q_OBJECT
public:
    explicit ChoiceChips(const QStringList &labels, QWidget *parent = nullptr);

    Chip *chip(int index) const;
    void setSelectedIndex(int index);

signals:
    void selected(int index);

private:
    QButtonGroup *group_;
};

}  // namespace features::channels
