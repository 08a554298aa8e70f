/*
 * Draws a RunSummary as one SVG: a row per step, holding the before and after states side by side,
 * each as three orthographic views. ScaleFor finds one bounding box over every state so all views
 * share a pixel scale; WriteSvg lays out the rows, WriteState places the three views, and
 * WriteView draws axes, ticks, boxes sorted far to near, labels, mirror planes, pivots and the
 * recorded point. Each box is the convex outline of its eight projected corners. With no steps,
 * the initial scene is drawn alone.
 */
#include "tools/orvel-scene/report/svg_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/orvel-scene/report/float_text.h"

namespace orvel::scene_tool {

namespace {

constexpr double kView = 230;       // side of one view, in pixels
constexpr double kInset = 10;       // free border inside a view
constexpr double kGap = 10;         // between the views of one state
constexpr double kStateGap = 36;    // between before and after
constexpr double kMargin = 16;
constexpr double kHeader = 76;      // title and legend
// The view plus room for the step line and before/after captions above it (views start 36 below
// the row's top) and 20 pixels below.
constexpr double kRowHeight = kView + 56;

struct View {
  const char* name;
  const char* caption;
  // Axes are indices 0, 1, 2 for x, y, z, as read through Point3's operator[].
  int across;  // scene axis drawn left to right
  int up;      // scene axis drawn bottom to top
  int toward;  // scene axis pointing at the viewer
  // WriteView sorts by sign times the sum of the corners along toward, far first: for top, higher
  // z is nearer; front has -1, so lower y is nearer, as for a viewer at -y.
  double sign; // +1 when the viewer looks down -toward
};

constexpr View kViews[3] = {
    {"top", "top (x, y)", 0, 1, 2, 1},
    {"front", "front (x, z)", 0, 2, 1, -1},
    {"side", "side (y, z)", 1, 2, 0, 1},
};

struct Point2 {
  double x, y;
};

// Every number of an attribute. Nodes and points that are not finite are
// left out before drawing, so none reaches here; far ones are long.
std::string Num(double value) {
  // Room for %.2f of a finite double of any size, which can run past 300 digits.
  char text[400];
  std::snprintf(text, sizeof text, "%.2f", std::isfinite(value) ? value : 0.0);
  return text;
}

// The outline of a set of points, counter-clockwise (monotone chain).
std::vector<Point2> Outline(std::vector<Point2> points) {
  std::sort(points.begin(), points.end(), [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](const Point2& o, const Point2& a, const Point2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  // Each point enters at most once per half, so 2n slots suffice and k never overruns.
  std::vector<Point2> hull(2 * points.size());
  std::size_t k = 0;
  // A turn that is not strictly counter-clockwise pops the last point, so collinear points on an
  // edge are dropped.
  for (const Point2& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The upper half runs back from the second-to-last point; lower = k + 1 keeps it from popping
  // points of the lower half.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The chain ends on its first point again; dropping it leaves, for the corners of a square, 4
  // points instead of 5.
  hull.resize(k > 1 ? k - 1 : k);
  return hull;
}

// One scale for every view of the drawing, so that rows compare.
struct Scale {
  double low[3];
  double high[3];
  double pixels;  // per scene unit

  Point2 Map(const View& view, const Point3& p) const {
    // The scene's span on each view axis is centred in the view, and y is flipped because SVG y
    // grows down. Example: if this axis holds the largest extent, 10, there are 21 pixels a unit,
    // span 210, offset (230 - 210) / 2 = 10, so low maps to 10 and high to 220.
    const double spanAcross = (high[view.across] - low[view.across]) * pixels;
    const double spanUp = (high[view.up] - low[view.up]) * pixels;
    const double x = (kView - spanAcross) / 2 + (p[view.across] - low[view.across]) * pixels;
    const double y = kView - ((kView - spanUp) / 2 + (p[view.up] - low[view.up]) * pixels);
    return {x, y};
  }
};

Scale ScaleFor(const std::vector<const DrawState*>& states) {
  // Limits start inverted, so the first finite point sets both.
  Scale scale{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}, 1};
  auto include = [&](const Point3& p) {
    for (int axis = 0; axis < 3; ++axis) {
      if (!std::isfinite(p[axis])) continue;
      scale.low[axis] = std::min(scale.low[axis], p[axis]);
      scale.high[axis] = std::max(scale.high[axis], p[axis]);
    }
  };
  for (const DrawState* state : states) {
    for (const DrawnNode& node : state->nodes) {
      for (const Point3& corner : node.corners) include(corner);
      include(node.pivot);
    }
    if (state->recorded) include(*state->recorded);
  }
  double extent = 0;
  for (int axis = 0; axis < 3; ++axis) {
    // An axis that no finite point reached is pinned to 0..0.
    if (scale.low[axis] > scale.high[axis]) scale.low[axis] = scale.high[axis] = 0;
    extent = std::max(extent, scale.high[axis] - scale.low[axis]);
  }
  // The largest extent over all three axes fills the view less its insets, so every axis fits at
  // one scale: extent 4 gives 210 / 4 = 52.5 pixels a unit; extent 0 gives 210.
  scale.pixels = (kView - 2 * kInset) / (extent > 0 ? extent : 1);
  return scale;
}

// A round step between ticks, about five to a view: 1, 2 or 5 times a power of ten.
double TickStep(double span) {
  const double rough = span / 5;
  // Example: span 10.95 gives rough 2.19, power 1, and 5 is the first factor at or above it. A
  // span of 0 makes the power 0 and the step 0, which WriteTicks rejects.
  const double power = std::pow(10, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) return factor * power;
  }
  // Reached when rough lies above 5 times its power of ten, e.g. rough 7 gives 10.
  return 10 * power;
}

std::string TickText(double value) {
  char text[32];
  // Values within 1e-12 of zero print as 0, so float drift in the tick loop does not show as a
  // tiny number.
  std::snprintf(text, sizeof text, "%g", std::fabs(value) < 1e-12 ? 0.0 : value);
  return text;
}

// Ticks with their coordinates along the bottom (across) and left (up) edges.
void WriteTicks(const View& view, const Scale& scale, std::ostream& out) {
  const Point2 origin = scale.Map(view, {0, 0, 0});
  // The step is chosen for the span of a whole view in scene units.
  const double step = TickStep(kView / scale.pixels);
  if (!std::isfinite(step) || step <= 0) return;
  for (int axis = 0; axis < 2; ++axis) {
    const bool across = axis == 0;
    // The scene coordinate at pixel 0 and kView of this edge.
    const double from = across ? -origin.x / scale.pixels : (origin.y - kView) / scale.pixels;
    const double to = across ? (kView - origin.x) / scale.pixels : origin.y / scale.pixels;
    // Starting at the first multiple of step at or past from keeps ticks on round values.
    for (double value = std::ceil(from / step) * step; value <= to; value += step) {
      const double at = across ? origin.x + value * scale.pixels : origin.y - value * scale.pixels;
      if (at < 14 || at > kView - 14) continue;  // clear of the caption and the corner
      if (across) {
        out << "      <path class=\"tick\" d=\"M" << Num(at) << " " << Num(kView) << "v-4\"/><text class=\"tick-label\" x=\""
            << Num(at) << "\" y=\"" << Num(kView - 6) << "\">" << TickText(value) << "</text>\n";
      } else {
        out << "      <path class=\"tick\" d=\"M0 " << Num(at) << "h4\"/><text class=\"tick-label up\" x=\"6\" y=\""
            << Num(at + 2.5) << "\">" << TickText(value) << "</text>\n";
      }
    }
  }
}

struct Rect {
  double left, top, right, bottom;
  // Edges that only touch do not overlap.
  bool Overlaps(const Rect& r) const { return left < r.right && r.left < right && top < r.bottom && r.top < bottom; }
};

constexpr double kLabelHeight = 8;
constexpr double kCharWidth = 4.6;  // of the 8-pixel label font, generously

// Each node's name near the middle of its outline; a name that would cover
// another is moved to the nearest free place, with a leader line back.
// Names that find no free place in the view are left out, and counted.
void WriteLabels(const std::vector<const DrawnNode*>& order, const View& view, const Scale& scale, std::ostream& out) {
  // The caption, the note under it and the tick labels are taken already.
  std::vector<Rect> taken{{0, 0, 150, 28}, {0, kView - 14, kView, kView}, {0, 0, 28, kView}};
  std::size_t missing = 0;
  // More names than this do not fit a view of this size anyway.
  constexpr std::size_t kMostLabels = 400;
  // Nearer nodes first, so that they keep their places.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const DrawnNode* node = *it;
    // taken starts with three reserved rects, so at most 397 names are placed.
    if (taken.size() >= kMostLabels) {
      ++missing;
      continue;
    }
    // The anchor is the mean of the eight projected corners.
    Point2 anchor{0, 0};
    for (const Point3& corner : node->corners) {
      const Point2 p = scale.Map(view, corner);
      anchor.x += p.x / 8;
      anchor.y += p.y / 8;
    }
    const std::string name = MarkupText(node->name);
    // Measured on the name before escaping, plus 2 pixels of slack.
    const double width = kCharWidth * static_cast<double>(node->name.size()) + 2;
    std::optional<Rect> placed;
    // Candidates spiral out from the anchor: ring 0 is the anchor itself, ring r has 8r points on
    // an ellipse of radii 10r by 9r pixels, so up to 625 places are tried, nearest ring first.
    for (int ring = 0; ring <= 12 && !placed; ++ring) {
      const int around = ring == 0 ? 1 : 8 * ring;
      for (int k = 0; k < around && !placed; ++k) {
        const double angle = 2 * 3.14159265358979 * k / around;
        const double x = anchor.x + ring * 10 * std::cos(angle);
        const double y = anchor.y + ring * 9 * std::sin(angle);
        const Rect box{x - width / 2, y - kLabelHeight / 2, x + width / 2, y + kLabelHeight / 2};
        // The whole label must lie inside the view.
        if (box.left < 0 || box.top < 0 || box.right > kView || box.bottom > kView) continue;
        bool free = true;
        for (const Rect& other : taken) free = free && !box.Overlaps(other);
        if (free) placed = box;
      }
    }
    if (!placed) {
      ++missing;
      continue;
    }
    taken.push_back(*placed);
    const Point2 at{(placed->left + placed->right) / 2, (placed->top + placed->bottom) / 2};
    // From the anchor to the nearest point of the label's box, when the
    // label had to move off it.
    const double toX = std::clamp(anchor.x, placed->left, placed->right);
    const double toY = std::clamp(anchor.y, placed->top, placed->bottom);
    // A leader only when the anchor lies more than a pixel outside the placed box.
    if (std::hypot(toX - anchor.x, toY - anchor.y) > 1) {
      out << "      <line class=\"leader\" x1=\"" << Num(anchor.x) << "\" y1=\"" << Num(anchor.y) << "\" x2=\""
          << Num(toX) << "\" y2=\"" << Num(toY) << "\"/>\n";
    }
    // The baseline sits 3 pixels below the box's middle so the 8-pixel text is roughly centred in
    // it.
    out << "      <text class=\"label\" data-id=\"" << node->id << "\" x=\"" << Num(at.x) << "\" y=\"" << Num(at.y + 3)
        << "\" text-anchor=\"middle\">" << name << "</text>\n";
  }
  if (missing > 0) {
    out << "      <text class=\"note\" x=\"" << Num(kView - 4) << "\" y=\"12\" text-anchor=\"end\">" << missing
        << " names left out, no room</text>\n";
  }
}

void WriteView(const DrawState& state, const View& view, const Scale& scale, const std::string& attributes, double left,
               double top, std::ostream& out) {
  // attributes is written as given; callers pass data-step and data-state.
  out << "  <g class=\"view\" " << attributes << " data-view=\"" << view.name << "\" transform=\"translate(" << Num(left)
      << "," << Num(top) << ")\">\n";
  out << "    <rect class=\"frame\" width=\"" << Num(kView) << "\" height=\"" << Num(kView) << "\"/>\n";
  out << "    <text class=\"caption\" x=\"4\" y=\"12\">" << view.caption << "</text>\n";
  if (!state.leftOut.empty()) {
    std::string names;
    for (const std::string& name : state.leftOut) names += (names.empty() ? "" : ", ") + MarkupText(name);
    out << "    <text class=\"note\" x=\"4\" y=\"24\">not finite, not drawn: " << names << "</text>\n";
  }
  // The clip rect is defined in WriteSvg in view coordinates, which this group's translate shifts
  // into place.
  out << "    <g clip-path=\"url(#view-clip)\">\n";
  const Point2 origin = scale.Map(view, {0, 0, 0});
  // Axis lines cross the view at the scene origin's pixel.
  out << "      <path class=\"axis\" d=\"M0 " << Num(origin.y) << "H" << Num(kView) << "M" << Num(origin.x) << " 0V"
      << Num(kView) << "\"/>\n";
  WriteTicks(view, scale, out);

  // Farthest first, so that nearer boxes are painted over them.
  std::vector<const DrawnNode*> order;
  for (const DrawnNode& node : state.nodes) order.push_back(&node);
  auto nearness = [&](const DrawnNode* node) {
    double sum = 0;
    for (const Point3& corner : node->corners) sum += corner[view.toward];
    return view.sign * sum;
  };
  // stable_sort keeps state order among boxes of equal nearness, so the drawing does not change
  // between runs.
  std::stable_sort(order.begin(), order.end(), [&](const DrawnNode* a, const DrawnNode* b) { return nearness(a) < nearness(b); });
  for (const DrawnNode* node : order) {
    std::vector<Point2> corners;
    for (const Point3& corner : node->corners) corners.push_back(scale.Map(view, corner));
    // Copy wins over changed when a node is both.
    const char* kind = node->copy ? "copy" : node->changed ? "changed" : "original";
    out << "      <polygon class=\"box " << kind << "\" data-id=\"" << node->id << "\" data-node=\"" << MarkupText(node->name)
        << "\" points=\"";
    bool first = true;
    for (const Point2& p : Outline(corners)) {
      out << (first ? "" : " ") << Num(p.x) << "," << Num(p.y);
      first = false;
    }
    out << "\"><title>" << MarkupText(node->name) << "</title></polygon>\n";
  }
  WriteLabels(order, view, scale, out);
  for (const Plane& plane : state.mirrorPlanes) {
    // Only a normal with no part toward the viewer makes the plane an edge-on line here.
    if (std::fabs(plane.normal[view.toward]) > 1e-6) continue;  // not edge on in this view
    // Along the plane's trace in this view, far past both edges; the clip cuts it.
    const double reach = 4 * kView / scale.pixels;
    // The trace runs along the normal turned a quarter in the view plane, (-n_up, n_across); a
    // reach of four view widths puts both ends far outside, for the clip to cut.
    auto along = [&](double by) {
      double p[3] = {plane.point.x, plane.point.y, plane.point.z};
      p[view.across] -= by * plane.normal[view.up];
      p[view.up] += by * plane.normal[view.across];
      return scale.Map(view, {p[0], p[1], p[2]});
    };
    const Point2 pa = along(-reach);
    const Point2 pb = along(reach);
    out << "      <line class=\"mirror-plane\" x1=\"" << Num(pa.x) << "\" y1=\"" << Num(pa.y) << "\" x2=\"" << Num(pb.x)
        << "\" y2=\"" << Num(pb.y) << "\"/>\n";
  }
  // Pivots come after boxes, labels and planes so that they are painted on top.
  for (const DrawnNode* node : order) {
    const Point2 p = scale.Map(view, node->pivot);
    out << "      <path class=\"pivot\" data-id=\"" << node->id << "\" d=\"M" << Num(p.x - 4) << " " << Num(p.y) << "h8M"
        << Num(p.x) << " " << Num(p.y - 4) << "v8\"/>\n";
  }
  if (state.recorded) {
    const Point2 p = scale.Map(view, *state.recorded);
    out << "      <circle class=\"recorded\" cx=\"" << Num(p.x) << "\" cy=\"" << Num(p.y) << "\" r=\"5\"/>\n";
  }
  out << "    </g>\n  </g>\n";
}

void WriteState(const DrawState& state, const Scale& scale, const std::string& attributes, double left, double top,
                std::ostream& out) {
  // The three views sit left to right, kView + kGap apart.
  for (int v = 0; v < 3; ++v) WriteView(state, kViews[v], scale, attributes, left + v * (kView + kGap), top, out);
}

void WriteLegend(double top, std::ostream& out) {
  struct Entry {
    const char* shape;
    const char* text;
  };
  const Entry entries[] = {
      {"<rect class=\"box original\" x=\"0\" y=\"-9\" width=\"14\" height=\"10\"/>", "node"},
      {"<rect class=\"box changed\" x=\"0\" y=\"-9\" width=\"14\" height=\"10\"/>", "changed by the step"},
      {"<rect class=\"box copy\" x=\"0\" y=\"-9\" width=\"14\" height=\"10\"/>", "copy"},
      {"<path class=\"pivot\" d=\"M3 -4h8M7 -8v8\"/>", "pivot"},
      {"<circle class=\"recorded\" cx=\"7\" cy=\"-4\" r=\"5\"/>", "recorded point"},
      {"<line class=\"mirror-plane\" x1=\"0\" y1=\"-4\" x2=\"14\" y2=\"-4\"/>", "mirror plane"},
  };
  double left = kMargin;
  out << "  <g class=\"legend\">\n";
  for (const Entry& entry : entries) {
    out << "    <g transform=\"translate(" << Num(left) << "," << Num(top) << ")\">" << entry.shape << "<text x=\"20\" y=\"0\">"
        << entry.text << "</text></g>\n";
    // Each entry advances 40 pixels for the shape and gap plus 7 a character of its text.
    left += 40 + 7.0 * std::string(entry.text).size();
  }
  out << "  </g>\n";
}

}  // namespace

void WriteSvg(const RunSummary& run, std::ostream& out) {
  // Every state drawn enters the scale, so all rows share it.
  std::vector<const DrawState*> states{&run.initial};
  for (const StepReport& step : run.steps) {
    states.push_back(&step.before);
    states.push_back(&step.after);
  }
  const Scale scale = ScaleFor(states);
  const double stateWidth = 3 * kView + 2 * kGap;
  // Two states of 3 * 230 + 2 * 10 = 710 pixels, the gap and the margins give 2 * 16 + 2 * 710 +
  // 36 = 1488 pixels.
  const double width = 2 * kMargin + 2 * stateWidth + kStateGap;
  // With no steps the initial scene still takes one row.
  const std::size_t rows = run.steps.empty() ? 1 : run.steps.size();
  const double height = kHeader + rows * kRowHeight + kMargin;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(width) << "\" height=\"" << Num(height)
      << "\" viewBox=\"0 0 " << Num(width) << " " << Num(height) << "\">\n";
  out << "  <style>\n"
         "    text { font-family: sans-serif; font-size: 12px; fill: #333; }\n"
         "    .title { font-size: 15px; font-weight: bold; }\n"
         "    .caption { font-size: 10px; fill: #666; }\n"
         "    .label { font-size: 8px; fill: #222; }\n"
         "    .leader { stroke: #888; stroke-width: 0.6; }\n"
         "    .tick { stroke: #999; fill: none; }\n"
         "    .tick-label { font-size: 7px; fill: #777; text-anchor: middle; }\n"
         "    .tick-label.up { text-anchor: start; }\n"
         "    .note { font-size: 8px; fill: #b00020; }\n"
         "    .frame { fill: #fcfcfc; stroke: #aaa; }\n"
         "    .axis { stroke: #ddd; fill: none; }\n"
         "    .box { stroke-width: 1; fill-opacity: 0.4; }\n"
         "    .original { fill: #6c9bd2; stroke: #2b5d97; }\n"
         "    .changed { fill: #f0b73e; stroke: #a8720a; }\n"
         "    .copy { fill: #e2725b; stroke: #a23b25; }\n"
         "    .pivot { stroke: #111; stroke-width: 1.3; fill: none; }\n"
         "    .recorded { fill: none; stroke: #c0186b; stroke-width: 2; }\n"
         "    .mirror-plane { stroke: #7a3db8; stroke-width: 1.3; stroke-dasharray: 5 3; }\n"
         "  </style>\n";
  out << "  <defs><clipPath id=\"view-clip\"><rect width=\"" << Num(kView) << "\" height=\"" << Num(kView)
      << "\"/></clipPath></defs>\n";
  out << "  <rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  out << "  <text class=\"title\" x=\"" << Num(kMargin) << "\" y=\"26\">orvel-scene: " << MarkupText(run.source) << "</text>\n";
  WriteLegend(54, out);

  if (run.steps.empty()) {
    const double top = kHeader;
    out << "  <text x=\"" << Num(kMargin) << "\" y=\"" << Num(top + 14) << "\">the scene, no steps run</text>\n";
    WriteState(run.initial, scale, "data-step=\"0\" data-state=\"scene\"", kMargin, top + 24, out);
  }
  for (std::size_t r = 0; r < run.steps.size(); ++r) {
    const StepReport& step = run.steps[r];
    // Row r starts kHeader + r * 286 pixels down; its step line sits 14 below and its views 36
    // below.
    const double top = kHeader + r * kRowHeight;
    out << "  <text x=\"" << Num(kMargin) << "\" y=\"" << Num(top + 14) << "\">step " << step.index << ": "
        << MarkupText(step.step.text) << ", result " << (step.result ? 1 : 0) << "</text>\n";
    const double statesTop = top + 36;
    out << "  <text class=\"caption\" x=\"" << Num(kMargin) << "\" y=\"" << Num(statesTop - 6) << "\">before</text>\n";
    out << "  <text class=\"caption\" x=\"" << Num(kMargin + stateWidth + kStateGap) << "\" y=\"" << Num(statesTop - 6)
        << "\">after</text>\n";
    const std::string index = "data-step=\"" + std::to_string(step.index) + "\"";
    WriteState(step.before, scale, index + " data-state=\"before\"", kMargin, statesTop, out);
    WriteState(step.after, scale, index + " data-state=\"after\"", kMargin + stateWidth + kStateGap, statesTop, out);
  }
  out << "</svg>\n";
}

}  // namespace orvel::scene_tool
