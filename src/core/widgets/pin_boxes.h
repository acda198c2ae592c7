#pragma once

#include "core/widgets/widgets_fwd.h"

#include <QString>
#include <QWidget>

#include <vector>

// A PIN or code typed into a row of boxes, one digit (0-9) each. A digit moves on to the next
// box; Backspace in an empty box empties the one before and goes back to it; a paste fills the
// boxes from the current one with the digits it holds. Masked boxes show dots.
class PinBoxes : public QWidget {
    Q_OBJECT
public:
    PinBoxes(int length, bool masked = false, QWidget *parent = nullptr);

    QString code() const;
    void setCode(const QString &code);
    void clear();
    int length() const { return int(boxes_.size()); }
    QLineEdit *box(int index) const { return boxes_.at(size_t(index)); }
    // Puts the cursor in the first empty box.
    void focusFirstEmpty();
    // Fills from box `index` on with the digits of `text`; other characters are skipped.
    void fillFrom(int index, const QString &text);

signals:
    void codeChanged(const QString &code);
    void completed(const QString &code);  // every box holds a digit

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void changed();

    std::vector<QLineEdit *> boxes_;
};
