// The user guide as one PDF: the chapters' Markdown laid out by Qt's text document, each chapter
// on a new page, the pictures the Markdown names embedded.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <map>

namespace velk {

// Writes `out`. Each chapter must begin with its level-one heading ("# Title") and hold no
// other. False, with `error` set, when a chapter breaks that rule, a named picture is missing or
// the file cannot be written.
bool WriteGuidePdf(const QStringList& chapters, const std::map<QString, QImage>& images,
                   const QString& out, QString* error);

}  // namespace velk
