#include "app/automation/automation_commands.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QJsonArray>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>

#include <optional>

namespace automation {
namespace {

QJsonObject failure(const QString &error) {
    return {{"ok", false}, {"error", error}};
}

QJsonObject success() {
    return {{"ok", true}};
}

QList<QWidget *> namedWidgets() {
    QList<QWidget *> all;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->objectName().isEmpty()) all.append(top);
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (!w->objectName().isEmpty()) all.append(w);
        }
    }
    return all;
}

// The named entries of the menus now open: a row's menu is a popup whose entries are actions.
QList<std::pair<QMenu *, QAction *>> openMenuEntries() {
    QList<std::pair<QMenu *, QAction *>> entries;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(top);
        if (!menu || !menu->isVisible()) continue;
        for (QAction *action : menu->actions())
            if (!action->objectName().isEmpty() && action->isVisible()) entries.append({menu, action});
    }
    return entries;
}

QString textOf(const QWidget *w) {
    if (const auto *label = qobject_cast<const QLabel *>(w)) return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) return button->text();
    if (const auto *line = qobject_cast<const QLineEdit *>(w)) return line->text();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) return plain->toPlainText();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w)) return rich->toPlainText();
    if (const auto *combo = qobject_cast<const QComboBox *>(w)) return combo->currentText();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) return spin->text();
    const QVariant text = w->property("text");
    if (text.isValid()) return text.canConvert<QString>() ? text.toString() : QString();
    // A labelled field reads as what is typed in it.
    const auto *line = w->findChild<const QLineEdit *>();
    return line ? line->text() : QString();
}

// The visible control with this name (the index-th of several), or an error text.
QWidget *find(const QJsonObject &request, QString *error) {
    const QString name = request.value("name").toString();
    if (name.isEmpty()) {
        *error = QStringLiteral("no control name given");
        return nullptr;
    }
    QList<QWidget *> visible;
    bool exists = false;
    for (QWidget *w : namedWidgets()) {
        if (w->objectName() != name) continue;
        exists = true;
        if (w->isVisible()) visible.append(w);
    }
    const int index = request.value("index").toInt(0);
    if (index < 0 || index >= visible.size()) {
        *error =
            exists ? QStringLiteral("\"%1\" is not visible").arg(name) : QStringLiteral("no control \"%1\"").arg(name);
        return nullptr;
    }
    return visible.at(index);
}

bool isTextInput(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// The control itself when it takes text, else its first usable text input (a labelled field,
// a row of PIN boxes).
QWidget *textInputOf(QWidget *control) {
    if (isTextInput(control)) return control;
    for (QWidget *w : control->findChildren<QWidget *>()) {
        if (isTextInput(w) && w->isVisible() && w->isEnabled()) return w;
    }
    return nullptr;
}

void sendKey(QWidget *fallback, int key, Qt::KeyboardModifiers modifiers, const QString &text) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // Controls that move the focus as they fill (PIN boxes) get each key where the focus went.
        QWidget *receiver = fallback->window()->focusWidget();
        if (!receiver) receiver = fallback;
        QKeyEvent event(type, key, modifiers, text);
        QApplication::sendEvent(receiver, &event);
    }
}

// The rows of a list or grid view, by their display text.
QJsonArray itemsOf(const QAbstractItemView *view) {
    QJsonArray items;
    const QAbstractItemModel *model = view->model();
    if (!model) return items;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        items.append(model->index(row, 0, view->rootIndex()).data(Qt::DisplayRole).toString());
    return items;
}

QJsonObject list() {
    QJsonArray controls;
    for (QWidget *w : namedWidgets()) {
        QJsonObject control{{"name", w->objectName()},
                            {"class", QString::fromLatin1(w->metaObject()->className())},
                            {"text", textOf(w)},
                            {"enabled", w->isEnabled()},
                            {"visible", w->isVisible()}};
        if (const auto *view = qobject_cast<const QAbstractItemView *>(w)) control.insert("items", itemsOf(view));
        controls.append(control);
    }
    for (const auto &[menu, action] : openMenuEntries())
        controls.append(QJsonObject{{"name", action->objectName()},
                                    {"class", QStringLiteral("QAction")},
                                    {"text", action->text()},
                                    {"enabled", action->isEnabled()},
                                    {"visible", true}});
    return {{"ok", true}, {"controls", controls}};
}

void pressAndRelease(QPointer<QWidget> w, const QPointF &local) {
    const QPointF inWindow = w->mapTo(w->window(), local);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, inWindow, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The press may have closed the control's screen.
    if (!w) return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, inWindow, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A tap on an entry of an open menu, where the menu draws it.
std::optional<QJsonObject> clickMenuEntry(const QString &name) {
    for (const auto &[menu, action] : openMenuEntries()) {
        if (action->objectName() != name) continue;
        if (!action->isEnabled()) return failure(QStringLiteral("\"%1\" is not enabled").arg(name));
        pressAndRelease(menu, QRectF(menu->actionGeometry(action)).center());
        return success();
    }
    return std::nullopt;
}

// What stands in the way of a person's tap at `local` on `w`, or nothing: the point must lie
// inside the window and the part of the control its scroll areas show, with nothing drawn over it.
std::optional<QString> blockedTap(QWidget *w, const QPoint &local) {
    // A person scrolls a control into view before tapping it.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p)) scroll->ensureWidgetVisible(w, 0, 0);
    QWidget *window = w->window();
    const QPoint inWindow = w->mapTo(window, local);
    const QString name = w->objectName();
    if (!window->rect().contains(inWindow) || !w->visibleRegion().contains(local))
        return QStringLiteral("\"%1\" is outside the window or hidden by its scroll area at %2,%3 (window %4x%5)")
            .arg(name)
            .arg(inWindow.x())
            .arg(inWindow.y())
            .arg(window->width())
            .arg(window->height());
    QWidget *top = window->childAt(inWindow);
    if (top && top != w && !w->isAncestorOf(top)) {
        QWidget *named = top;
        while (named && named->objectName().isEmpty()) named = named->parentWidget();
        return QStringLiteral("\"%1\" is covered by \"%2\" (%3)")
            .arg(name, named ? named->objectName() : QString(), QString::fromLatin1(top->metaObject()->className()));
    }
    return std::nullopt;
}

// A tap at the control's centre, or at "x"/"y" when given (negative: from the right/bottom edge),
// as a person makes it: only on a control in view and not covered.
QJsonObject click(const QJsonObject &request) {
    if (auto entry = clickMenuEntry(request.value("name").toString())) return *entry;
    QString error;
    QPointer<QWidget> w = find(request, &error);
    if (!w) return failure(error);
    if (!w->isEnabled()) return failure(QStringLiteral("\"%1\" is not enabled").arg(w->objectName()));
    QPointF at = QRectF(w->rect()).center();
    const auto offset = [](const QJsonValue &v, int size, qreal centre) {
        if (!v.isDouble()) return centre;
        const qreal d = v.toDouble();
        return d < 0 ? size + d : d;
    };
    at = QPointF(offset(request.value("x"), w->width(), at.x()), offset(request.value("y"), w->height(), at.y()));
    if (auto blocked = blockedTap(w, at.toPoint())) return failure(*blocked);
    pressAndRelease(w, at);
    return success();
}

// A press at "x"/"y" (default: a square's middle from the left edge, where a swipe's knob sits),
// only on a control in view and not covered, moves by "dx" in steps, and a release.
QJsonObject drag(const QJsonObject &request) {
    QString error;
    QPointer<QWidget> w = find(request, &error);
    if (!w) return failure(error);
    if (!w->isEnabled()) return failure(QStringLiteral("\"%1\" is not enabled").arg(w->objectName()));
    const qreal half = std::min(w->width(), w->height()) / 2.0;
    QPointF at(request.value("x").isDouble() ? request.value("x").toDouble() : half,
               request.value("y").isDouble() ? request.value("y").toDouble() : w->height() / 2.0);
    const qreal dx = request.value("dx").toDouble();
    // A finger starts a swipe where it can see the control, as it taps.
    if (auto blocked = blockedTap(w, at.toPoint())) return failure(*blocked);
    const auto send = [&](QEvent::Type type, const QPointF &local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, w->mapTo(w->window(), local), w->mapToGlobal(local), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps && w; ++i) send(QEvent::MouseMove, at + QPointF(dx * i / kSteps, 0), Qt::LeftButton);
    if (w) send(QEvent::MouseButtonRelease, at + QPointF(dx, 0), Qt::NoButton);
    return success();
}

// A tap on the row of a list or grid view whose display text is `item`.
QJsonObject clickItem(const QJsonObject &request) {
    QString error;
    QWidget *control = find(request, &error);
    if (!control) return failure(error);
    auto *view = qobject_cast<QAbstractItemView *>(control);
    if (!view) return failure(QStringLiteral("\"%1\" is not a list").arg(control->objectName()));
    if (!view->isEnabled()) return failure(QStringLiteral("\"%1\" is not enabled").arg(view->objectName()));
    const QString item = request.value("item").toString();
    const QAbstractItemModel *model = view->model();
    for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (index.data(Qt::DisplayRole).toString() != item) continue;
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        if (!rect.intersects(view->viewport()->rect())) return failure(QStringLiteral("\"%1\" is not shown").arg(item));
        pressAndRelease(view->viewport(), QRectF(rect).center());
        return success();
    }
    return failure(QStringLiteral("\"%1\" has no row \"%2\"").arg(view->objectName(), item));
}

QJsonObject type(const QJsonObject &request) {
    QString error;
    QWidget *control = find(request, &error);
    if (!control) return failure(error);
    QPointer<QWidget> input = textInputOf(control);
    if (!input) return failure(QStringLiteral("\"%1\" takes no text").arg(control->objectName()));
    if (!input->isEnabled()) return failure(QStringLiteral("\"%1\" is not enabled").arg(control->objectName()));
    input->setFocus(Qt::OtherFocusReason);
    // Key by key to whatever has the focus, the screen taking its turn between keys as it does
    // between a person's key presses: a screen that rebuilds the field loses the digits after.
    const QString text = request.value("text").toString();
    QPointer<QWidget> field = control;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!input) break;
        const QChar c = text.at(i);
        const int key = c.unicode() < 0x80 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        sendKey(input, key, Qt::NoModifier, QString(c));
        QCoreApplication::processEvents();
        // The window's own focus: an offscreen window is not always the active one.
        QWidget *focused = field ? field->window()->focusWidget() : nullptr;
        if (i + 1 < text.size() && (!field || !focused || (focused != field && !field->isAncestorOf(focused))))
            return failure(QStringLiteral("\"%1\" lost the focus after \"%2\" was typed")
                               .arg(request.value("name").toString(), text.left(i + 1)));
    }
    return success();
}

QJsonObject key(const QJsonObject &request) {
    const QKeySequence sequence = QKeySequence::fromString(request.value("key").toString());
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return failure(QStringLiteral("unknown key \"%1\"").arg(request.value("key").toString()));
    QWidget *target = nullptr;
    if (request.contains("name")) {
        QString error;
        QWidget *control = find(request, &error);
        if (!control) return failure(error);
        target = textInputOf(control);
        if (!target) target = control;
        target->setFocus(Qt::OtherFocusReason);
    } else {
        target = QApplication::focusWidget();
        if (!target) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible()) target = top->focusWidget() ? top->focusWidget() : top;
            }
        }
        if (!target) return failure(QStringLiteral("no window to press a key in"));
    }
    const QKeyCombination combination = sequence[0];
    QString text;
    if (combination.key() == Qt::Key_Return || combination.key() == Qt::Key_Enter) text = QStringLiteral("\r");
    sendKey(target, combination.key(), combination.keyboardModifiers(), text);
    return success();
}

QJsonObject grab() {
    QWidget *window = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (qobject_cast<QMainWindow *>(top)) {
            window = top;
            break;
        }
        if (!window) window = top;
    }
    if (!window) return failure(QStringLiteral("no window is shown"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    window->grab().save(&buffer, "PNG");
    return {{"ok", true}, {"png", QString::fromLatin1(png.toBase64())}};
}

}  // namespace

QJsonObject runCommand(const QJsonObject &request) {
    const QString op = request.value("op").toString();
    if (op == QLatin1String("list")) return list();
    if (op == QLatin1String("click")) return click(request);
    if (op == QLatin1String("clickItem")) return clickItem(request);
    if (op == QLatin1String("drag")) return drag(request);
    if (op == QLatin1String("type")) return type(request);
    if (op == QLatin1String("key")) return key(request);
    if (op == QLatin1String("grab")) return grab();
    return failure(QStringLiteral("unknown operation \"%1\"").arg(op));
}

}  // namespace automation
