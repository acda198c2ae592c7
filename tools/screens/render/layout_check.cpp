#include "tools/screens/render/layout_check.h"

#include "core/widgets/overlay_host.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace screens {
namespace {

constexpr int kTouchSide = 44;

QRect inWindow(const QWidget *w, const QWidget &window) {
    return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
}

bool isScrollViewport(const QWidget *w) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

// A row of chips or an area that says so scrolls by swipe and wheel, without a bar.
bool scrollsByHand(const QAbstractScrollArea *area) {
    return area->inherits("ChipRow") || area->property("scrollsWithoutBar").toBool();
}

// The part of `w` its parents let show. A scrolling parent lets show what it can scroll to, in
// the directions it scrolls; with `asDrawn` it lets show only what shows now.
QRect shownPart(const QWidget *w, const QWidget &window, bool asDrawn = false) {
    QRect shown = inWindow(w, window);
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect parent = inWindow(p, window);
        const auto *area = isScrollViewport(p) ? static_cast<const QAbstractScrollArea *>(p->parentWidget()) : nullptr;
        if (area && !asDrawn) {
            // Without a scroll bar an area still scrolls when it says so (a row of chips moved
            // by a swipe or the wheel); otherwise what lies beyond it is out of reach.
            const bool barless = scrollsByHand(area);
            if (!barless && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
                shown.setLeft(std::max(shown.left(), parent.left()));
                shown.setRight(std::min(shown.right(), parent.right()));
            }
            if (!barless && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
                shown.setTop(std::max(shown.top(), parent.top()));
                shown.setBottom(std::min(shown.bottom(), parent.bottom()));
            }
            return shown;  // what the area holds is judged against the area only
        } else {
            shown &= parent;
        }
        if (p == &window) break;
    }
    return shown;
}

bool insideA(const QWidget *w, const char *className) {
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->inherits(className)) return true;
    return false;
}

// A control a finger or the mouse works.
bool isControl(const QWidget *w) {
    if (qobject_cast<const QScrollBar *>(w)) return false;
    if (insideA(w, "QComboBox") || insideA(w, "QAbstractSpinBox")) return false;  // their own parts
    if (const auto *edit = qobject_cast<const QTextEdit *>(w)) return !edit->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) return !plain->isReadOnly();
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
        qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
        qobject_cast<const QAbstractSlider *>(w))
        return true;
    // Tappable cards and rows show the pointing hand.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

QString plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.size() > 40) text = text.left(37) + QStringLiteral("...");
    return text;
}

QString nameOf(const QWidget *w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return p->objectName() + QLatin1Char('/') + QLatin1String(w->metaObject()->className());
    return QLatin1String(w->metaObject()->className());
}

QString textOf(const QWidget *w) {
    if (const auto *l = qobject_cast<const QLabel *>(w)) return l->text();
    if (const auto *b = qobject_cast<const QAbstractButton *>(w)) return b->text();
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text().isEmpty() ? e->placeholderText() : e->text();
    return QString();
}

// What `label` needs beyond what it got, or an empty size when it fits.
std::optional<QSize> labelNeeds(const QLabel *label) {
    if (label->text().isEmpty() || label->property("elides").toBool()) return std::nullopt;
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height() + 3) return QSize(label->width(), need);
        return std::nullopt;
    }
    const QSize hint = label->sizeHint();
    if (hint.width() > label->width() + 1 || hint.height() > label->height() + 3) return hint;
    return std::nullopt;
}

// A button's text as drawn: "&&" shows one ampersand, a lone "&" marks a shortcut.
QString drawnText(const QString &text) {
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            drawn += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            drawn += QLatin1Char('&');
            ++i;
        }
    }
    return drawn;
}

std::optional<QSize> buttonNeeds(const QAbstractButton *button) {
    const QString text = drawnText(button->text());
    if (text.isEmpty()) return std::nullopt;
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        const QFontMetrics metrics(push->font());
        const QStringList lines = text.split(QLatin1Char('\n'));
        int width = 0;
        for (const QString &line : lines) width = std::max(width, metrics.horizontalAdvance(line));
        if (!push->icon().isNull()) width += push->iconSize().width() + 4;
        const int height = metrics.height() * int(lines.size());
        if (width > room.width() + 1 || height > room.height() + 4) return QSize(width, height);
        return std::nullopt;
    }
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button) ||
        qobject_cast<const QToolButton *>(button)) {
        const QSize hint = button->sizeHint();
        if (hint.width() > button->width() + 1) return hint;
    }
    return std::nullopt;
}

// The layer a person can reach: the top dialog or sheet, else the window's page.
QWidget *reachableLayer(QWidget &window) {
    for (OverlayHost *host : window.findChildren<OverlayHost *>())
        if (host->isVisible() && host->top()) return host->top();
    return &window;
}

}  // namespace

QString LayoutBreach::describe() const {
    return QStringLiteral("%1: %2 at %3,%4 %5x%6%7")
        .arg(kind, object)
        .arg(geometry.x())
        .arg(geometry.y())
        .arg(geometry.width())
        .arg(geometry.height())
        .arg(detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'));
}

bool isTouchForm(const QString &entry, const QSize &size) {
    if (size.width() < 1366) return true;
    for (const char *prefix : {"cashier", "shell.cashier", "kitchen", "waiter"})
        if (entry.startsWith(QLatin1String(prefix))) return true;
    return false;
}

QList<LayoutBreach> checkLayout(QWidget &window, bool touch) {
    QList<LayoutBreach> breaches;
    QWidget *layer = reachableLayer(window);
    QList<QWidget *> widgets = layer->findChildren<QWidget *>();
    if (layer != &window) widgets.prepend(layer);
    for (QWidget *w : widgets) {
        // Sideways: a page that scrolls across on a phone hides half of every row at any moment.
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w);
        if (area && area->isVisibleTo(&window) && !scrollsByHand(area) && !area->property("scrollsSideways").toBool()) {
            const QScrollBar *bar = area->horizontalScrollBar();
            if (bar->isVisibleTo(&window) && bar->maximum() > bar->minimum()) {
                const int shown = area->viewport()->width();
                breaches.append(
                    {QStringLiteral("sideways"), nameOf(w), inWindow(w, window),
                     QStringLiteral("content %1 wide in %2").arg(shown + bar->maximum() - bar->minimum()).arg(shown)});
            }
        }

        if (!w->isVisibleTo(&window) || w->isWindow() || w->width() <= 0 || w->height() <= 0) continue;
        if (const auto *tabs = qobject_cast<const QTabBar *>(w); tabs && touch) {
            // A tab bar is one widget, but each of its tabs is a target of its own.
            const bool across = tabs->shape() == QTabBar::RoundedNorth || tabs->shape() == QTabBar::RoundedSouth ||
                                tabs->shape() == QTabBar::TriangularNorth ||
                                tabs->shape() == QTabBar::TriangularSouth;
            const QPoint origin = inWindow(w, window).topLeft();
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect tab = tabs->tabRect(i);
                if (!tabs->isTabVisible(i) || tab.isEmpty()) continue;
                const int side = across ? tab.height() : tab.width();
                if (side < kTouchSide)
                    breaches.append({QStringLiteral("small target"), nameOf(w), tab.translated(origin),
                                     QStringLiteral("tab \"%1\" %2 px").arg(plain(tabs->tabText(i))).arg(side)});
            }
        }
        const bool control = isControl(w);
        const auto *label = qobject_cast<const QLabel *>(w);
        const bool textual = label && !label->text().isEmpty();
        if (!control && !textual) continue;
        const QRect whole = inWindow(w, window);
        const QRect shown = shownPart(w, window);
        const QString text = plain(textOf(w));
        auto add = [&](const QString &kind, const QString &detail) {
            breaches.append({kind, nameOf(w), whole, detail});
        };

        if (shown.width() < whole.width() - 2 || shown.height() < whole.height() - 2) {
            add(QStringLiteral("clipped"),
                QStringLiteral("\"%1\" shows %2x%3").arg(text).arg(shown.width()).arg(shown.height()));
            continue;  // what shows of it is checked no further
        }
        std::optional<QSize> needs;
        if (label)
            needs = labelNeeds(label);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            needs = buttonNeeds(button);
        if (needs)
            add(QStringLiteral("cut text"),
                QStringLiteral("\"%1\" needs %2x%3").arg(text).arg(needs->width()).arg(needs->height()));
        if (!control) continue;
        // Covered: the middle of what shows now is someone else's (a control scrolled out of
        // sight is not covered).
        const QRect now = shownPart(w, window, true);
        const QWidget *top = now.isEmpty() ? nullptr : window.childAt(now.center());
        if (top && top != w && !w->isAncestorOf(top) && !top->isAncestorOf(w))
            add(QStringLiteral("covered"), QStringLiteral("under %1").arg(nameOf(top)));
        if (touch && (w->width() < kTouchSide || w->height() < kTouchSide))
            add(QStringLiteral("small target"), text.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(text));
    }
    return breaches;
}

QList<LayoutBreach> checkBackControls(QWidget &window, const QWidget &page, bool pushed) {
    QList<const QWidget *> backs;
    for (const QWidget *w : page.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&window) || !isControl(w)) continue;
        if (w->objectName().endsWith(QLatin1String(".back")) || w->property("backControl").toBool()) backs << w;
    }
    if (backs.size() == 1 || (backs.isEmpty() && !pushed)) return {};
    const QString name =
        page.objectName().isEmpty() ? QLatin1String(page.metaObject()->className()) : page.objectName();
    if (backs.isEmpty())
        return {
            {QStringLiteral("back control"), name, inWindow(&page, window), QStringLiteral("none on a pushed page")}};
    QStringList names;
    for (const QWidget *w : backs) names << nameOf(w);
    return {{QStringLiteral("back control"), name, inWindow(&page, window),
             QStringLiteral("%1: %2").arg(backs.size()).arg(names.join(QStringLiteral(", ")))}};
}

namespace {

// The breaches the layout check lets stand, each with its reason. Keep it short: fix the screen
// rather than add a line.
struct Exception {
    const char *entry;   // the entry's name, or a prefix ending in '*'
    const char *object;  // the object name as reported, or a prefix ending in '*'
    const char *kind;
    const char *why;
};

const Exception kExceptions[] = {
    {"*", "*/QLineEditIconButton", "small target",
     "Qt draws a field's clear icon inside the field at its own size; a tap anywhere on the field, a "
     "full-size target, reaches it"},
    {"*", "cashier.refresh", "small target",
     "the counter's top bar draws its square icon buttons at 38 x 38 by design; the refresh is one"},
    {"*", "cashier.fullscreen", "small target",
     "the full-screen toggle is one of the counter's top bar's 38 x 38 square icon buttons"},
    {"businesses.myRestaurants.busy", "myBusinesses.*", "covered",
     "while a switch or an addition runs, a busy layer lies over the list on purpose, so no second "
     "tap starts another"},
};

// "*" anything, "abc*" a prefix, "*abc" a suffix, else the exact value.
bool matches(const char *pattern, const QString &value) {
    const QString p = QString::fromLatin1(pattern);
    if (p == QLatin1String("*")) return true;
    if (p.endsWith(QLatin1Char('*'))) return value.startsWith(p.chopped(1));
    if (p.startsWith(QLatin1Char('*'))) return value.endsWith(p.mid(1));
    return value == p;
}

}  // namespace

bool isKnownException(const QString &entry, const LayoutBreach &breach) {
    for (const Exception &e : kExceptions)
        if (matches(e.entry, entry) && matches(e.object, breach.object) && matches(e.kind, breach.kind)) return true;
    return false;
}

}  // namespace screens
