#include "tests/float_bits/random_scenes.h"

#include <string>

#include "host/scene.h"
#include "tests/float_bits/bit_exact_random.h"

namespace orvel::float_bits {

namespace {

// About 1e-30 to 1e30.
constexpr int kLowestExponent = -100;
constexpr int kHighestExponent = 99;

// The sizes one scene's values are drawn from: mostly around one magnitude,
// so that most results stay finite, now and then each value on its own.
struct Sizes {
  int lo;
  int hi;
};

Sizes SceneSizes(BitExactRandom& random) {
  if (random.Chance(4)) return {kLowestExponent, kHighestExponent};
  const int centre = kLowestExponent + 8 + static_cast<int>(random.Below(kHighestExponent - kLowestExponent - 15));
  return {centre - 8, centre + 8};
}

NodeTransform RandomTransform(BitExactRandom& random, const Sizes& sizes) {
  NodeTransform transform{};
  random.Matrix(transform.m);
  transform.t = random.Point(sizes.lo, sizes.hi);
  transform.s = random.Magnitude(-8, 8);
  return transform;
}

// Axis scales of either sign, 1/16 to 32 in size, or all 1.
Vector3 RandomAxisScale(BitExactRandom& random) {
  if (random.Chance(4)) return {1, 1, 1};
  return random.Point(-4, 4);
}

// The node itself and up to `others` further nodes, the node at a random
// place in the list; lists of the node alone leave the reference point at
// the origin.
void ListNodes(BitExactRandom& random, const Sizes& sizes, host::Scene& scene, host::TestNode& owner, uint32_t others) {
  owner.frameTransform = RandomTransform(random, sizes);
  const Vector3 lo = random.Point(sizes.lo, sizes.hi), hi = random.Point(sizes.lo, sizes.hi);
  owner.box = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
  const uint32_t count = random.Below(others + 1);
  const uint32_t ownPosition = random.Below(count + 1);
  for (uint32_t i = 0; i <= count; ++i) {
    if (i == ownPosition) {
      scene.ListNode(owner, owner);
      continue;
    }
    host::TestNode& listed = scene.Add(std::string(owner.name()) + "-listed" + std::to_string(i));
    listed.frameTransform = RandomTransform(random, sizes);
    listed.axisScale = RandomAxisScale(random);
    const Vector3 a = random.Point(sizes.lo, sizes.hi), b = random.Point(sizes.lo, sizes.hi);
    listed.box = {a.x, a.y, a.z, b.x, b.y, b.z};
    scene.ListNode(owner, listed);
  }
}

host::TestNode& RandomNode(BitExactRandom& random, const Sizes& sizes, host::Scene& scene, const char* name) {
  host::TestNode& node = scene.Add(name);
  node.placement = RandomTransform(random, sizes);
  node.transform = RandomTransform(random, sizes);
  node.axisScale = RandomAxisScale(random);
  node.pivot = random.Point(sizes.lo, sizes.hi);
  return node;
}

void Append(std::vector<uint32_t>& all, const host::CallLog& log) {
  const std::vector<uint32_t> written = WrittenFloats(log);
  all.insert(all.end(), written.begin(), written.end());
}

}  // namespace

std::vector<uint32_t> RunRandomScenes(ModuleRuns& runs, uint64_t seed, int scenes) {
  BitExactRandom random(seed);
  std::vector<uint32_t> written;
  for (int i = 0; i < scenes; ++i) {
    host::Scene scene;
    const Sizes sizes = SceneSizes(random);
    host::TestNode& source = RandomNode(random, sizes, scene, "source");
    ListNodes(random, sizes, scene, source, 2);
    host::TestNode& target = RandomNode(random, sizes, scene, "target");
    ListNodes(random, sizes, scene, target, 4);
    runs.Pinmark(kMemorize, &source);
    runs.Pinmark(kPlace, &target);
    Append(written, scene.log());
  }
  const OptionCode codes[4] = {kMirrorX, kMirrorY, kMirrorZ, FourCharCode("SXAW")};
  for (int i = 0; i < scenes; ++i) {
    host::Scene scene;
    const Sizes sizes = SceneSizes(random);
    host::TestNode& source = RandomNode(random, sizes, scene, "source");
    scene.Add("child", &source).transform = RandomTransform(random, sizes);
    const OptionCode code = codes[random.Chance(8) ? 3 : random.Below(3)];
    const uint8_t keep = static_cast<uint8_t>(random.Below(3));
    runs.Twinflip(code, keep, &source);
    Append(written, scene.log());
  }
  return written;
}

}  // namespace orvel::float_bits
