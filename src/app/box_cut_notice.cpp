/*
 * Turns the list of box cuts into one warning text and shows it in a message box that does not
 * block the till. The text alone decides whether there is a window: cuts of boxes without a known
 * consequence are passed over, and an empty text creates nothing.
 */
#include "app/box_cut_notice.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>

namespace {

// What a person may find missing after a cut of the box.
QString consequence(const QString &box) {
    if (box == QLatin1String("bills")) return QStringLiteral("Recent bills may be missing on this till.");
    if (box == QLatin1String("settings"))
        return QStringLiteral("The restaurant's settings on this till may be older or back to their defaults.");
    return {};
}

}  // namespace

QString boxCutWarning(const std::vector<box::BoxCut> &cuts) {
    QStringList parts;
    for (const box::BoxCut &cut : cuts) {
        const QString what = consequence(cut.box);
        // The consequence doubles as the filter, so a box gets a paragraph only when consequence()
        // knows its name.
        if (what.isEmpty()) continue;
        parts << QStringLiteral(
                     "The %1 box was damaged: %2 byte(s) after its last whole entry could not be read and were cut "
                     "off at start. %3 The file as it was is kept as %4.")
                     .arg(cut.box)
                     .arg(cut.lostBytes)
                     .arg(what, QDir::toNativeSeparators(cut.keptCopy));
    }
    if (parts.isEmpty()) return {};
    // Added once after the box paragraphs: two cuts give three paragraphs, parted by blank lines.
    parts << QStringLiteral("Keep that file for support; it may still hold what was lost.");
    return parts.join(QStringLiteral("\n\n"));
}

QWidget *showBoxCutNotice(QWidget *parent, const std::vector<box::BoxCut> &cuts) {
    const QString text = boxCutWarning(cuts);
    if (text.isEmpty()) return nullptr;
    auto *notice =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Damaged data at start"), text, QMessageBox::Ok, parent);
    notice->setObjectName(QStringLiteral("boxCutNotice"));
    // Plain text keeps Qt from reading anything in a path as markup.
    notice->setTextFormat(Qt::PlainText);
    notice->button(QMessageBox::Ok)->setObjectName(QStringLiteral("boxCutNotice.ok"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(false);
    notice->show();
    return notice;
}
