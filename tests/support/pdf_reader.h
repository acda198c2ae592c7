/*
 * Turns PDF bytes into text, page facts and word positions that a test can check. The bytes go to
 * a temporary file, the command-line tools run on it one after another, and their printed answers
 * are parsed into one result. A tool or file that fails marks the running test as failed but does
 * not stop it, so the caller gets empty or zero fields.
 */
#pragma once

// Reads a PDF back the way a person's viewer would: its text with `pdftotext -layout` and its
// pages and page size with `pdfinfo` (poppler-utils).

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace testing_support {

struct PdfReadBack {
    QString text;  // pdftotext -layout
    int pages = 0;
    double widthPoints = 0;
    double heightPoints = 0;
    QString info;  // the whole pdfinfo answer
    struct Word {
        QString text;
        double xMin, yMin, xMax, yMax;  // points from the page's top left
    };
    std::vector<Word> words;  // pdftotext -bbox
    // The first word with this text, or null.
    const Word *word(const QString &text) const {
        // The match is exact and case-sensitive, and the pointer is good only while this object
        // and its words stay unchanged.
        for (const Word &w : words)
            if (w.text == text) return &w;
        return nullptr;
    }
};

inline QString runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    // Covers a tool that is not installed, runs over a minute, crashes or exits with an error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline PdfReadBack readPdf(const QByteArray &bytes) {
    PdfReadBack out;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("read.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "could not write the PDF";
        return out;
    }
    // Closing flushes buffered bytes, so the tools see the whole file.
    file.close();
    out.info = runTool(QStringLiteral("pdfinfo"), {path});
    // The final "-" sends the text to standard output, which is what runTool returns.
    out.text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression wordRe(QString::fromLatin1(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    for (auto it = wordRe.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        // The text is the fifth capture but the first field of Word. The tool escapes ampersands,
        // so "R&amp;D" is stored as "R&D".
        out.words.push_back({m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")),
                             m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble()});
    }
    for (const QString &line : out.info.split(QLatin1Char('\n'))) {
        // "Pages:" has six characters, so "Pages:  2" leaves "2" after trimming.
        if (line.startsWith(QLatin1String("Pages:"))) out.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QLatin1String("Page size:"))) {
            // "Page size:      595.276 x 1234.5 pts"
            const QStringList parts = line.mid(10).simplified().split(QLatin1Char(' '));
            // The example splits into "595.276", "x", "1234.5" and "pts", so width is part 0 and
            // height part 2.
            if (parts.size() >= 3) {
                out.widthPoints = parts[0].toDouble();
                out.heightPoints = parts[2].toDouble();
            }
        }
    }
    return out;
}

inline PdfReadBack readPdfFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "could not read " << path.toStdString();
        return {};
    }
    // The tools work on a temporary copy, not on the file at this path.
    return readPdf(file.readAll());
}

}  // namespace testing_support
