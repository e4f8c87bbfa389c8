// Pictures of a scene (a tree, a plot) saved as PNG, SVG or PDF, chosen by the file's ending,
// and the palette that colours individuals by group in every picture.
#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QString>
#include <string>
#include <vector>

namespace velk {

// Writes the whole scene; returns an error text, empty on success.
QString ExportScene(QGraphicsScene& scene, const QString& path);

// Asks for a file name and writes the picture there; errors in a message box.
void ExportSceneWithDialog(QGraphicsScene& scene, QWidget* parent, const QString& suggested_name);

// Colour of group k (from 0); -1, no group, is black. Distinct hues that stay readable on white.
QColor GroupColour(int k);

// The key to those colours for a window's note: " <mark> name" per group, in its colour (rich
// text). `mark` is the HTML of the glyph the picture draws for an individual.
QString GroupLegend(const std::vector<std::string>& groups, const QString& mark);

}  // namespace velk
