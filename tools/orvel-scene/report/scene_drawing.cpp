/*
 * Builds one DrawState: a tree walk composes each node's transform onto its parent's world affine,
 * maps its eight box corners and pivot, and keeps the node only if all of them are finite, naming
 * it in leftOut otherwise. The recorded point is kept when finite, and nodes made since madeFrom
 * may add the plane that mirrors their source onto them.
 */
#include "tools/orvel-scene/report/scene_drawing.h"

#include <cmath>
#include <vector>

#include "tools/orvel-scene/run/tree_walk.h"

namespace orvel::scene_tool {

namespace {

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A tolerance that follows the size of the scene, for planes found by
// comparing mapped points.
double SceneSize(const DrawState& state) {
  // Starts at 1, so the tolerance is never below 1e-5 however small or empty the drawing is.
  double size = 1;
  for (const DrawnNode& node : state.nodes) {
    for (const Point3& corner : node.corners) {
      size = std::fmax(size, std::fmax(std::fabs(corner.x), std::fmax(std::fabs(corner.y), std::fabs(corner.z))));
    }
  }
  return size;
}

}  // namespace

DrawState CaptureDrawing(const host::Scene& scene, const SceneNames& names, const std::optional<RecordedPoint>& recorded,
                         const std::set<uint32_t>& changed, std::optional<std::size_t> madeFrom) {
  DrawState state;
  // The hidden root, id 0, maps by the identity.
  std::vector<Affine> world(scene.nodes().size(), IdentityAffine());
  WalkTree(scene.nodes().front()->children(), [&](const host::TestNode& at, std::size_t) {
    const host::TestNode* node = &at;
    // world[parent] must already hold the parent's composed affine here; a slot not yet filled is
    // still the identity.
    const Affine own = Compose(world[node->parent()->id()], ToAffine(node->transform));
    world[node->id()] = own;
    DrawnNode drawn{node->id(), std::string(names.Of(*node)), node->copyOf() != nullptr, changed.count(node->id()) != 0, own, {}, {}};
    const std::array<Point3, 8> corners = BoxCorners(node->box, node->axisScale);
    bool finite = true;
    for (std::size_t k = 0; k < corners.size(); ++k) {
      drawn.corners[k] = Apply(own, corners[k]);
      finite = finite && Finite(drawn.corners[k]);
    }
    // The pivot gets the same axis scale as the box corners before the node's world affine.
    drawn.pivot = Apply(own, AxisScaled(node->pivot, node->axisScale));
    if (finite && Finite(drawn.pivot)) {
      state.nodes.push_back(std::move(drawn));
    } else {
      state.leftOut.emplace_back(names.Of(*node));
    }
    // Children are not axis-scaled: the axis scale is the node's own.
  });
  if (recorded) {
    const Point3 point{recorded->point.x, recorded->point.y, recorded->point.z};
    if (Finite(point)) state.recorded = point;
  }

  if (madeFrom) {
    const double tolerance = 1e-5 * SceneSize(state);
    const auto& nodes = scene.nodes();
    for (std::size_t id = *madeFrom; id < nodes.size(); ++id) {
      const host::TestNode* source = nodes[id]->copyOf();
      const host::TestNode* parent = nodes[id]->parent();
      // Skips copies of new nodes and nodes under new parents: a plane is sought only between an
      // older source and a new copy hung below an older node.
      if (source == nullptr || parent == nullptr || source->id() >= *madeFrom || parent->id() >= *madeFrom) continue;
      const std::optional<Plane> plane = MirrorPlane(world[source->id()], world[id], tolerance);
      if (plane && Finite(plane->point) && Finite(plane->normal)) state.mirrorPlanes.push_back(*plane);
    }
  }
  return state;
}

}  // namespace orvel::scene_tool
