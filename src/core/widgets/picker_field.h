#pragma once

#include <QComboBox>
#include <QPushButton>

// A field that opens a picker on a tap (a date, a supplier): filled and rounded like a text
// field, its value at the start (the hint, muted, while it has none) and a chevron at the end.
// The value is the button's text.
class PickerField : public QPushButton {
    Q_OBJECT
public:
    explicit PickerField(const QString &hint = {}, QWidget *parent = nullptr);
    void setHint(const QString &hint);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString hint_;
};

// A list to choose from, in the text fields' look, with the same chevron as PickerField.
class DropDown : public QComboBox {
    Q_OBJECT
public:
    explicit DropDown(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
