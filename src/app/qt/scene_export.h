// Pictures of a scene (a tree, a plot) saved as PNG, SVG or PDF, chosen by the file's ending,
// and the palette that colours individuals by group in every picture.
#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsScene>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace velk {

// Writes the whole scene; returns an error text, empty on success.
QString ExportScene(QGraphicsScene& scene, const QString& path);

// Puts the picture on the clipboard (Ctrl+C in a window that draws one).
void CopySceneToClipboard(QGraphicsScene& scene);

// Asks for a file name and writes the picture there; errors in a message box.
void ExportSceneWithDialog(QGraphicsScene& scene, QWidget* parent, const QString& suggested_name);

// A figure for a paper: its size on paper, the resolution of a PNG and the size of its text.
struct FigureSettings {
  double width_mm = 160;
  double height_mm = 120;
  int dpi = 300;  // PNG only; SVG and PDF stay vector
  double font_pt = 9;
};

// Draws a figure into an empty scene with the given font (a pixel-sized font in scene units).
using FigureDrawer = std::function<void(QGraphicsScene&, const QFont&)>;

// The figure drawn for `settings`: the font is chosen so that, once the drawing is fitted into
// width x height, its text is font_pt points tall. `target` receives the fitted rectangle in
// pixels at the settings' dpi and `source` the scene rectangle drawn there.
void DrawFigure(const FigureDrawer& draw, const FigureSettings& settings, QGraphicsScene& scene,
                QRectF* source, QRectF* target);

// Writes the figure as PNG (at the settings' resolution), SVG or PDF (vector, text as text), by
// the file's ending, exactly width x height; returns an error text, empty on success.
QString ExportFigure(const FigureDrawer& draw, const FigureSettings& settings, const QString& path);

// Asks for the size, resolution, font size and file, then writes the figure; errors in a box.
// The settings asked for last are offered again next time.
void ExportFigureWithDialog(const FigureDrawer& draw, QWidget* parent,
                            const QString& suggested_name);

// Item data kind (key 0) of what a figure carries besides the drawing.
inline constexpr int kLegendItem = 4;
inline constexpr int kTickLabelItem = 5;
inline constexpr int kTitleItem = 6;

// The key to the group colours drawn into the scene, at the right of what is drawn already:
// a mark (a dot or a square) and the name of each group in its colour.
void AddSceneLegend(QGraphicsScene& scene, const std::vector<std::string>& groups, bool dots,
                    const QFont& font);

// Colour of group k (from 0); -1, no group, is black. Distinct hues that stay readable on white.
QColor GroupColour(int k);

// The key to those colours for a window's note: " <mark> name" per group, in its colour (rich
// text). `mark` is the HTML of the glyph the picture draws for an individual.
QString GroupLegend(const std::vector<std::string>& groups, const QString& mark);

}  // namespace velk
