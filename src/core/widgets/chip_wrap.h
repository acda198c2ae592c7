#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QStringList>
#include <QWidget>

namespace widgets {

// Chips that wrap onto further lines when the width runs out (never scrolling sideways on a
// phone), one selected at a time; the first is selected until another is chosen.
class ChipWrap : public QWidget {
    Q_OBJECT
public:
    explicit ChipWrap(const QStringList &labels, QWidget *parent = nullptr);

    Chip *chip(int index) const;
    int count() const;
    // -1 selects none.
    void setSelectedIndex(int index);

signals:
    void selected(int index);

private:
    QButtonGroup *group_;
};

}  // namespace widgets
