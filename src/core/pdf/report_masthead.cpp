/*
 * Builds a report's heading as plain data, top down, and leaves the drawing to the caller. A blank
 * address adds no line, so the result has four or five lines and the period's position varies.
 */
#include "core/pdf/report_masthead.h"

#include "core/pdf/report_colours.h"

namespace pdf {

std::vector<MastheadLine> reportMasthead(const QString &name, const QString &reportName, const QColor &accent,
                                         double reportNameSpacing, const QString &address, const QString &period,
                                         const QString &generatedAt) {
    std::vector<MastheadLine> lines;
    lines.push_back({name, 46, 800, report_colours::ink, 8});
    // The name is used as passed; nothing here turns it into capitals.
    lines.push_back({reportName, 20, 700, accent, 10, reportNameSpacing});
    if (!address.trimmed().isEmpty()) lines.push_back({address, 18, 400, report_colours::grey, 4});
    lines.push_back({period, 21, 400, report_colours::grey, 4});
    lines.push_back({QStringLiteral("Generated: ") + generatedAt, 15, 400, report_colours::lightGrey, 18});
    return lines;
}

}  // namespace pdf
