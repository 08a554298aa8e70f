#include "mirror/duplicate_subtree.h"

#include "mirror/walk_stack.h"

namespace orvel::mirror {

SceneNode* DuplicateSubtree(SceneNode* source, uint8_t insert) {
  SceneNode* copy = source->Duplicate(1);
  if (copy == nullptr) return nullptr;
  if (insert != 0) source->InsertSibling(copy);

  SceneNode* child = source->GetFirstChild();
  if (child == nullptr) return copy;

  // The level in hand stays in locals; the stack holds only the levels
  // above it, so the step from one child to the next touches no memory of
  // the walk's own.
  SceneNode* parentCopy = copy;
  WalkStack stack;
  for (;;) {
    // A child that turns out to have children needs a level of its own, so
    // the place for it is made before the child is touched. A refusal then
    // leaves the child out exactly as a failed Duplicate would: no copy is
    // made whose children cannot be walked, and none that would have to be
    // abandoned, as the host offers no way to take a copy back. Whether a
    // child has children is known only after its Duplicate, so a childless
    // child at that depth is left out too.
    if (stack.ReserveNext()) {
      SceneNode* childCopy = child->Duplicate(1);
      if (childCopy != nullptr) {
        SceneNode* grandchild = child->GetFirstChild();
        if (grandchild != nullptr) {
          stack.Push(WalkFrame{parentCopy, child});
          parentCopy = childCopy;
          child = grandchild;
          continue;
        }
        parentCopy->AddChild(childCopy);
      }
    }
    // On to the next child. A level whose children are done is left, and
    // the copy it was filling, now complete, is attached to the copy one
    // level up; that level moves on in turn.
    for (;;) {
      SceneNode* next = child->GetNextSibling();
      if (next != nullptr && next != child) {
        child = next;
        break;
      }
      if (stack.empty()) return copy;
      SceneNode* finished = parentCopy;
      const WalkFrame up = stack.Pop();
      parentCopy = up.parentCopy;
      child = up.child;
      parentCopy->AddChild(finished);
    }
  }
}

}  // namespace orvel::mirror
