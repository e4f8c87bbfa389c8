#include "doc/guide_pdf.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace velk {

namespace {

// The widest picture, in the document's pixels (96 per inch): the text width of an A4 page with
// the 2 cm margins the printout keeps.
constexpr double kMaxImageWidth = 620;

int LevelOneHeadings(const QString& markdown) {
  // Lines inside fenced code are not headings.
  int count = 0;
  bool fenced = false;
  for (const QString& line : markdown.split('\n')) {
    if (line.startsWith("```")) fenced = !fenced;
    if (!fenced && line.startsWith("# ")) ++count;
  }
  return count;
}

}  // namespace

bool WriteGuidePdf(const QStringList& chapters, const std::map<QString, QImage>& images,
                   const QString& out, QString* error) {
  QString markdown;
  for (int k = 0; k < chapters.size(); ++k) {
    if (!chapters[k].startsWith("# ") || LevelOneHeadings(chapters[k]) != 1) {
      *error = QString("chapter %1 must begin with its one \"# \" heading").arg(k + 1);
      return false;
    }
    markdown += chapters[k] + "\n\n";
  }
  static const QRegularExpression picture(R"(!\[[^\]]*\]\(([^)\s]+)\))");
  for (auto it = picture.globalMatch(markdown); it.hasNext();) {
    const QString name = it.next().captured(1);
    if (!images.count(name)) {
      *error = "the guide names a picture that was not made: " + name;
      return false;
    }
  }

  // The pictures go in after the text: setting the text clears the document's resources.
  QTextDocument doc;
  // Without shaping the fonts' "fi" and "fl" ligatures stay two letters, so that a viewer's
  // search for "file" finds every file. Latin text needs no other shaping.
  QFont font = doc.defaultFont();
  font.setStyleStrategy(QFont::PreferNoShaping);
  doc.setDefaultFont(font);
  doc.setMarkdown(markdown);
  for (const auto& [name, image] : images)
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
  doc.markContentsDirty(0, doc.characterCount());

  // Every chapter but the first starts a page; pictures wider than the text are scaled down.
  bool first = true;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() == 1) {
      if (!first) {
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).mergeBlockFormat(format);
      }
      first = false;
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      const auto found = images.find(format.name());
      if (found == images.end() || found->second.width() <= kMaxImageWidth) continue;
      const QImage& image = found->second;
      format.setWidth(kMaxImageWidth);
      format.setHeight(kMaxImageWidth * image.height() / image.width());
      QTextCursor cursor(&doc);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }

  QPdfWriter writer(out);
  writer.setTitle("VELK user guide");
  writer.setCreator("velk-doc");
  writer.setPageSize(QPageSize(QPageSize::A4));
  doc.print(&writer);
  if (!QFile::exists(out) || QFile(out).size() == 0) {
    *error = "cannot write " + out;
    return false;
  }
  return true;
}

}  // namespace velk
