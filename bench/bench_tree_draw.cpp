// Drawing a 2000-leaf tree: reading the line, laying it out, building the scene and painting it
// once, beside the plain way of one graphics item per branch line.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <random>

#include "app/qt/tree_drawing.h"
#include "trees/tree_shape.h"

namespace {

// Fixed seed 7, so every run draws the same tree; each pass removes one random part and joins it
// into another as "(x, y)<s>:0.02" with s in 50..100, so leaves parts need leaves - 1 joins and
// every inner node has two children.
std::string RandomTree(int leaves) {
  std::mt19937 gen(7);
  std::vector<std::string> parts;
  for (int k = 0; k < leaves; ++k) parts.push_back("Indiv" + std::to_string(k + 1) + ":0.01");
  while (parts.size() > 1) {
    const size_t a = gen() % parts.size();
    std::string x = parts[a];
    parts.erase(parts.begin() + a);
    const size_t b = gen() % parts.size();
    parts[b] = "(" + x + ", " + parts[b] + ")<" + std::to_string(50 + gen() % 51) + ">:0.02";
  }
  // The root's trailing "<s>:0.02" is cut at its last '<' and "T;" appended, e.g. "(a,
  // b)<73>:0.02" becomes "(a, b)T;".
  return parts[0].substr(0, parts[0].rfind('<')) + "T;";
}

void Paint(QGraphicsScene& scene) {
  // One screenful, as a window shows it.
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Only scene coordinates 0..800 by 0..600 are painted; items beyond that region are not drawn
  // into the image.
  scene.render(&painter, QRectF(image.rect()), QRectF(0, 0, 800, 600));
}

// Each round reads the tree, lets `draw` build its scene and paints one screenful.
template <class Draw>
void TimeDrawing(benchmark::State& state, Draw draw) {
  // The text is made once outside the loop, so parsing is timed with the drawing but generating is
  // not.
  const std::string text = RandomTree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string error;
    const auto shape = velk::ParseTreeShape(text, error);
    if (!shape) {
      state.SkipWithError(error.c_str());
      return;
    }
    // A new scene each round, so items from earlier rounds do not pile up.
    QGraphicsScene scene;
    draw(scene, *shape);
    Paint(scene);
  }
}

void BM_DrawTree(benchmark::State& state) {
  TimeDrawing(state, [](QGraphicsScene& scene, const velk::TreeShape& shape) {
    velk::DrawTree(scene, shape, {}, QFont());
  });
}
BENCHMARK(BM_DrawTree)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DrawTreeItemPerLineReference(benchmark::State& state) {
  TimeDrawing(state, [](QGraphicsScene& scene, const velk::TreeShape& shape) {
    const velk::ShapeLayout l = velk::LayOutShape(shape);
    // The deepest node maps to 600 pixels across; each unit of layout y is 16 pixels down.
    const double scale = 600 / l.depth, pitch = 16;
    for (size_t k = 0; k < shape.nodes.size(); ++k) {
      const auto& c = shape.nodes[k].children;
      if (c.empty()) {
        scene.addSimpleText(QString::fromStdString(shape.nodes[k].label))
            ->setPos(l.x[k] * scale + 4, l.y[k] * pitch);
        continue;
      }
      // One vertical line from first to last child plus one horizontal line per child: for a
      // 2000-leaf binary tree that is 1999 + 3998 = 5997 line items beside 2000 text items.
      scene.addLine(l.x[k] * scale, l.y[c.front()] * pitch, l.x[k] * scale, l.y[c.back()] * pitch);
      for (int child : c)
        scene.addLine(l.x[k] * scale, l.y[child] * pitch, l.x[child] * scale, l.y[child] * pitch);
    }
  });
}
BENCHMARK(BM_DrawTreeItemPerLineReference)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, which is when the platform is chosen, so the run needs no
  // display; the application object must exist before scenes with text are made.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
