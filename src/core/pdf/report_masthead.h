#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace pdf {

// One line of a report PDF's masthead, drawn across the text column with `gap` below it.
struct MastheadLine {
    QString text;
    double size = 20;
    int weight = 400;
    QColor colour;
    double gap = 0;
    double letterSpacing = 0;
};

// The lines that head a report PDF, top down: the name at the top, the report's name in capitals
// in its accent colour, the address when there is one, the period and when it was generated.
std::vector<MastheadLine> reportMasthead(const QString &name, const QString &reportName, const QColor &accent,
                                         double reportNameSpacing, const QString &address, const QString &period,
                                         const QString &generatedAt);

}  // namespace pdf
