// A scene as read from its JSON text, checked and complete: every field has
// its value (given or default), every name refers to a node, and the
// children form a forest. Building the host's scene from it cannot fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/host_interfaces.h"
#include "tools/orvel-scene/read/name_index.h"

namespace orvel::scene_tool {

struct NodeDescription {
  std::string name;
  std::vector<std::string> children;
  NodeTransform transform;  // default: identity
  // Without a placement of its own a node has one record for both: the
  // host reads and writes its transform as its placement.
  bool placementGiven = false;
  NodeTransform placement;  // when given
  // Without a frame of its own, GetFrameTransform reports the node's
  // transform composed with its parents', so boxes combine where they are.
  bool frameGiven = false;
  NodeTransform frame;      // when given
  Vector3 pivot;            // default: origin
  Vector3 axisScale;        // default: (1, 1, 1)
  BoundingBox box;          // default: the unit cube around the origin
  std::vector<std::string> list;  // the node list GetNodeList reports
  // Positions in SceneDescription::nodes of the children and listed nodes.
  std::vector<std::size_t> childAt;
  std::vector<std::size_t> listAt;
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
  std::vector<StepText> steps;
  NameIndex index;  // name -> position in nodes

  // The position in nodes of the node named `name`, or NameIndex::kNone.
  uint32_t IndexOf(std::string_view name) const;
  const NodeDescription* Find(const std::string& name) const;
  // Nodes that are nobody's child, in the order of the file.
  std::vector<const NodeDescription*> TopLevel() const;
};

}  // namespace orvel::scene_tool
