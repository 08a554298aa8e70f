/*
 * Copies a sub-tree depth first, inserts only the top copy beside its source, then mirrors that
 * copy's transform.
 */
#include "bench/peer_mirror.h"

namespace orvel::bench {

namespace {

SceneNode* CopySubtree(SceneNode* source, bool insert) {
  SceneNode* copy = source->Duplicate(1);
  if (copy == nullptr) return nullptr;
  if (insert) source->InsertSibling(copy);
  SceneNode* child = source->GetFirstChild();
  while (child != nullptr) {
    SceneNode* childCopy = CopySubtree(child, false);
    if (childCopy != nullptr) copy->AddChild(childCopy);
    SceneNode* next = child->GetNextSibling();
    // A node that names itself as its next sibling ends the loop.
    child = next == child ? nullptr : next;
  }
  return copy;
}

}  // namespace

bool PeerMirrorDuplicate(SceneNode* node, OptionCode option, bool keepTranslation) {
  if (node == nullptr) return false;
  SceneNode* copy = CopySubtree(node, true);
  if (copy == nullptr) return false;

  Vector3 pivot{};
  node->GetPivot(&pivot);
  NodeTransform t{};
  copy->GetTransform(&t);
  float factors[3] = {1.0f, 1.0f, 1.0f};
  if (option == FourCharCode("SXAX")) factors[0] = -1.0f;
  if (option == FourCharCode("SXAY")) factors[1] = -1.0f;
  if (option == FourCharCode("SXAZ")) factors[2] = -1.0f;
  // i / 3 is the row of m, so "SXAX" negates m[0], m[1] and m[2]; any other option leaves the copy
  // unmirrored.
  for (int i = 0; i < 9; ++i) t.m[i] *= factors[i / 3];

  if (!keepTranslation) {
    NodeTransform s{};
    node->GetTransform(&s);
    Vector3 a{};
    node->GetAxisScale(&a);
    const float q[3] = {pivot.x * a.x, pivot.y * a.y, pivot.z * a.z};
    float* translation[3] = {&t.t.x, &t.t.y, &t.t.z};
    for (int i = 0; i < 3; ++i) {
      // u and v map the axis-scaled pivot through the source and through the mirrored copy. With
      // identity matrices, scale 1 and q = (2, 0, 0) under "SXAX", u = 2 and v = -2, so t.x drops
      // by 4.
      const float u = s.s * (s.m[3 * i] * q[0] + s.m[3 * i + 1] * q[1] + s.m[3 * i + 2] * q[2]);
      const float v = t.s * (t.m[3 * i] * q[0] + t.m[3 * i + 1] * q[1] + t.m[3 * i + 2] * q[2]);
      *translation[i] -= u - v;
    }
  }
  copy->SetTransform(&t);
  return true;
}

}  // namespace orvel::bench
