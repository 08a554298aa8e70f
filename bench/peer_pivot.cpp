/*
 * Finds the centre of the box around the mapped corners of every node-list entry's bounding box,
 * or else uses the node's origin. It then makes `recorded` the node's pivot in its own frame and
 * moves its placement so that this centre lands on `recorded`.
 */
#include "bench/peer_pivot.h"

#include <cstdint>

namespace orvel::bench {

namespace {

// Applies the axis scale first, then row-major m, then s and the translation.
Vector3 TransformPoint(const Vector3& p, const NodeTransform& t, const Vector3& a) {
  const float q[3] = {p.x * a.x, p.y * a.y, p.z * a.z};
  const float* m = t.m;
  return Vector3{(m[0] * q[0] + m[1] * q[1] + m[2] * q[2]) * t.s + t.t.x,
                 (m[3] * q[0] + m[4] * q[1] + m[5] * q[2]) * t.s + t.t.y,
                 (m[6] * q[0] + m[7] * q[1] + m[8] * q[2]) * t.s + t.t.z};
}

}  // namespace

bool PeerPlace(SceneNode* node, const Vector3& recorded) {
  if (node == nullptr) return false;

  Vector3 c{0, 0, 0};
  int32_t count = 0;
  NodeListEntry* list = nullptr;
  node->GetNodeList(&count, &list);
  Vector3 lo{};
  Vector3 hi{};
  bool otherSeen = false;
  for (int32_t i = 0; i < count; ++i) {
    SceneNode* e = nullptr;
    // The SceneNode reference from QueryInterface is released at the end of each entry's turn.
    list[i].node->QueryInterface(&kIidSceneNode, reinterpret_cast<void**>(&e));
    NodeTransform te{};
    BoundingBox box{};
    Vector3 ae{};
    e->GetFrameTransform(&te);
    e->GetBoundingBox(&box, 0);
    e->GetAxisScale(&ae);
    const Vector3 corners[8] = {{box.x0, box.y0, box.z0}, {box.x0, box.y1, box.z0}, {box.x0, box.y0, box.z1},
                                {box.x1, box.y0, box.z0}, {box.x1, box.y1, box.z0}, {box.x1, box.y0, box.z1},
                                {box.x0, box.y1, box.z1}, {box.x1, box.y1, box.z1}};
    for (int k = 0; k < 8; ++k) {
      const Vector3 w = TransformPoint(corners[k], te, ae);
      // The first corner of the first entry seeds both bounds.
      if (i == 0 && k == 0) lo = hi = w;
      if (w.x < lo.x) lo.x = w.x;
      if (w.y < lo.y) lo.y = w.y;
      if (w.z < lo.z) lo.z = w.z;
      if (w.x > hi.x) hi.x = w.x;
      if (w.y > hi.y) hi.y = w.y;
      if (w.z > hi.z) hi.z = w.z;
    }
    if (e != node) otherSeen = true;
    e->Release();
  }
  // A list holding only the node itself, or no entries at all, leaves the centre at the origin.
  if (otherSeen) c = Vector3{(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f};
  node->ReleaseNodeList();

  NodeTransform t{};
  Vector3 a{};
  node->GetPlacement(&t);
  node->GetAxisScale(&a);
  const float* m = t.m;
  // Undoes the translation and scale, then multiplies by the transpose of m and divides by the
  // axis scale. With t.t = (1, 0, 0), s = 2, identity m, unit axis scale and recorded = (5, 0, 0),
  // both d and the pivot are (2, 0, 0).
  const float d[3] = {(recorded.x - t.t.x) / t.s, (recorded.y - t.t.y) / t.s, (recorded.z - t.t.z) / t.s};
  const Vector3 pivot{(m[0] * d[0] + m[3] * d[1] + m[6] * d[2]) / a.x, (m[1] * d[0] + m[4] * d[1] + m[7] * d[2]) / a.y,
                      (m[2] * d[0] + m[5] * d[1] + m[8] * d[2]) / a.z};
  const float u[3] = {(m[0] * c.x + m[1] * c.y + m[2] * c.z) * t.s * a.x,
                      (m[3] * c.x + m[4] * c.y + m[5] * c.z) * t.s * a.y,
                      (m[6] * c.x + m[7] * c.y + m[8] * c.z) * t.s * a.z};
  NodeTransform moved = t;
  moved.t = Vector3{recorded.x - u[0], recorded.y - u[1], recorded.z - u[2]};
  node->BeginChange();
  node->PrepareChange();
  node->SetPlacement(&moved, 0);
  node->SetPivot(&pivot);
  node->EndChange();
  return true;
}

}  // namespace orvel::bench
