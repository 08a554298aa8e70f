// A scene as read from its JSON text, checked and complete: every field has
// its value (given or default), every name refers to a node, and the
// children form a forest. Building the host's scene from it cannot fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/host_interfaces.h"
#include "tools/orvel-scene/read/name_index.h"

namespace orvel::scene_tool {

// A node's pivot, axis scale and box, which a large scene seldom gives.
struct NodeGeometry {
  Vector3 pivot{0, 0, 0};
  Vector3 axisScale{1, 1, 1};
  BoundingBox box{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};  // the unit cube around the origin
};

// Kept small: a scene of a million nodes holds a million of these while the
// host's nodes are built from them. What few nodes give (a placement, a
// frame or a geometry of their own) and what varies in length (children,
// lists) lies in the scene's shared lists, which a node indexes.
struct NodeDescription {
  static constexpr uint32_t kNone = UINT32_MAX;

  std::string name;
  NodeTransform transform;  // default: identity
  uint32_t geometryAt = kNone;   // in SceneDescription::geometries, when given
  // Without a placement of its own a node has one record for both: the
  // host reads and writes its transform as its placement.
  uint32_t placementAt = kNone;  // in SceneDescription::transforms, when given
  // Without a frame of its own, GetFrameTransform reports the node's
  // transform composed with its parents', so boxes combine where they are.
  uint32_t frameAt = kNone;      // in SceneDescription::transforms, when given
  // Positions in SceneDescription::nodes of the children and of the node
  // list GetNodeList reports, as ranges of SceneDescription::links.
  uint32_t firstChild = 0;
  uint32_t childCount = 0;
  uint32_t firstListed = 0;
  uint32_t listCount = 0;
};

// A step as written in the scene, with its place for messages.
struct StepText {
  std::string text;
  std::string place;
};

struct SceneDescription {
  // The file name, or the name of the embedded sample; starts every message.
  std::string source;
  std::vector<NodeDescription> nodes;  // in the order of the file
  std::vector<NodeTransform> transforms;  // placements and frames given
  std::vector<NodeGeometry> geometries;   // pivots, axis scales and boxes given
  std::vector<uint32_t> links;            // children and lists, by position
  std::vector<StepText> steps;
  NameIndex index;  // name -> position in nodes

  // The position in nodes of the node named `name`, or NameIndex::kNone.
  uint32_t IndexOf(std::string_view name) const;
  const NodeDescription* Find(const std::string& name) const;
  // Nodes that are nobody's child, in the order of the file.
  std::vector<const NodeDescription*> TopLevel() const;
  const NodeGeometry& GeometryOf(const NodeDescription& node) const {
    static constexpr NodeGeometry kDefault{};
    return node.geometryAt == NodeDescription::kNone ? kDefault : geometries[node.geometryAt];
  }
  std::span<const uint32_t> Children(const NodeDescription& node) const {
    return {links.data() + node.firstChild, node.childCount};
  }
  std::span<const uint32_t> Listed(const NodeDescription& node) const {
    return {links.data() + node.firstListed, node.listCount};
  }
};

}  // namespace orvel::scene_tool
