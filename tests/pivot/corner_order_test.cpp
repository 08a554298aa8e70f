// The combined box of node lists whose values make the order of the corners
// matter: zeros of either sign, infinities and NaNs in the boxes, frames and
// axis scales of the entries. However the operation finds an entry's bounds,
// the host must receive what comparing the eight mapped corners one at a
// time, in the host's corner order and with strict comparisons, keeps.
//
// The values have few significant bits, so every product and sum below is
// exact or lost whole in a far larger term: the scan needs no care for where
// it rounds, and what it checks is whose bits each bound keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "frame/float_rounding.h"
#include "host/same_bits.h"
#include "tests/pivot/pinmark_session.h"

namespace orvel::pivot_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

constexpr float kOrdinary[] = {0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.5f, 3.0f, -0.5f};
// A tiny and a huge value overflow or underflow a float once multiplied.
constexpr float kSpecial[] = {-0.0f, 0x1p-130f, 0x1p100f, -0x1p100f, kInf, -kInf, kNaN};

struct Entry {
  BoundingBox box;
  NodeTransform frame;
  Vector3 axisScale;
};

struct Bounds {
  Vector3 lo;
  Vector3 hi;
  bool started = false;
};

Vector3 MapCorner(const Entry& entry, const Vector3& p) {
  const float q[3] = {RoundToFloat(static_cast<double>(p.x) * entry.axisScale.x),
                      RoundToFloat(static_cast<double>(p.y) * entry.axisScale.y),
                      RoundToFloat(static_cast<double>(p.z) * entry.axisScale.z)};
  const float t[3] = {entry.frame.t.x, entry.frame.t.y, entry.frame.t.z};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    const float* row = entry.frame.m + 3 * i;
    const double sum =
        (static_cast<double>(row[0]) * q[0] + static_cast<double>(row[1]) * q[1]) + static_cast<double>(row[2]) * q[2];
    out[i] = RoundToFloat(sum * entry.frame.s + t[i]);
  }
  return Vector3{out[0], out[1], out[2]};
}

void Scan(Bounds& bounds, const Entry& entry) {
  const BoundingBox& b = entry.box;
  const Vector3 corners[8] = {{b.x0, b.y0, b.z0}, {b.x0, b.y1, b.z0}, {b.x0, b.y0, b.z1}, {b.x1, b.y0, b.z0},
                              {b.x1, b.y1, b.z0}, {b.x1, b.y0, b.z1}, {b.x0, b.y1, b.z1}, {b.x1, b.y1, b.z1}};
  for (const Vector3& corner : corners) {
    const Vector3 v = MapCorner(entry, corner);
    if (!bounds.started) {
      bounds.lo = bounds.hi = v;
      bounds.started = true;
    }
    float* lo = &bounds.lo.x;
    float* hi = &bounds.hi.x;
    const float* value = &v.x;
    for (int i = 0; i < 3; ++i) {
      if (value[i] < lo[i]) lo[i] = value[i];
      if (value[i] > hi[i]) hi[i] = value[i];
    }
  }
}

// The centre of the scanned box, or none when the run may not place.
std::optional<Vector3> CentreOf(const std::vector<Entry>& entries) {
  Bounds bounds;
  for (const Entry& entry : entries) Scan(bounds, entry);
  const float* lo = &bounds.lo.x;
  const float* hi = &bounds.hi.x;
  float c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = RoundToFloat((static_cast<double>(lo[i]) + hi[i]) / 2.0);
    if (!std::isfinite(c[i])) return std::nullopt;
  }
  return Vector3{c[0], c[1], c[2]};
}

class ListDraw {
 public:
  explicit ListDraw(uint32_t seed) : random_(seed) {}

  // Each value is one of kSpecial with the given odds, else ordinary.
  std::vector<Entry> Entries(double specialOdds) {
    odds_ = std::bernoulli_distribution(specialOdds);
    std::vector<Entry> entries(std::uniform_int_distribution<int>(2, 12)(random_));
    for (Entry& entry : entries) {
      entry.box = {Value(), Value(), Value(), Value(), Value(), Value()};
      for (float& m : entry.frame.m) m = Value();
      entry.frame.t = {Value(), Value(), Value()};
      entry.frame.s = Value();
      entry.axisScale = {Value(), Value(), Value()};
    }
    return entries;
  }

  // Some coordinates of every corner map to a zero, so the sign each of
  // their bounds keeps reaches the centre, while the others need not: rows
  // of signed zeros with zero translations; or all three at once, through
  // boxes of zeros or through frames so small that every corner underflows
  // to a zero signed as its sum.
  std::vector<Entry> ZeroEntries() {
    const int kind = std::uniform_int_distribution<int>(0, 2)(random_);
    // Which coordinates the rows of zeros make zero, one bit each.
    const int rows = std::uniform_int_distribution<int>(1, 7)(random_);
    std::vector<Entry> entries = Entries(0.0);
    for (Entry& entry : entries) {
      if (kind == 0) {
        for (float& m : entry.frame.m) m *= 0x1p-100f;
        entry.frame.s *= 0x1p-100f;
      } else if (kind == 1) {
        entry.box = {Zero(), Zero(), Zero(), Zero(), Zero(), Zero()};
      }
      float* t = &entry.frame.t.x;
      for (int i = 0; i < 3; ++i) {
        const bool zeroRow = kind == 2 && (rows & (1 << i)) != 0;
        if (zeroRow) {
          for (int j = 0; j < 3; ++j) entry.frame.m[3 * i + j] = Zero();
        }
        if (kind != 2 || zeroRow) t[i] = Zero();
      }
    }
    return entries;
  }

 private:
  float Value() {
    if (odds_(random_)) return kSpecial[std::uniform_int_distribution<size_t>(0, std::size(kSpecial) - 1)(random_)];
    return kOrdinary[std::uniform_int_distribution<size_t>(0, std::size(kOrdinary) - 1)(random_)];
  }

  float Zero() { return std::bernoulli_distribution(0.5)(random_) ? -0.0f : 0.0f; }

  std::mt19937 random_;
  std::bernoulli_distribution odds_;
};

std::string Describe(const std::vector<Entry>& entries) {
  std::ostringstream out;
  for (const Entry& e : entries) {
    out << "\n  box " << ::testing::PrintToString(e.box) << " frame " << ::testing::PrintToString(e.frame)
        << " axis scale " << ::testing::PrintToString(e.axisScale);
  }
  return out.str();
}

using host::SameBits;

// The target's placement for a run expected to find the centre c: the
// identity, but with each zero off the diagonal signed so that its product
// with c's coordinate is -0. Then u = m*c is c, zero signs included, and
// with R = -0 recorded the written translation -0 - u is -c. A centre whose
// zero differs in sign changes some u, and so some bit of the translation.
NodeTransform PlacementShowing(const std::optional<Vector3>& c) {
  NodeTransform placement = host::IdentityTransform();
  if (!c) return placement;
  const float* centre = &c->x;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (i != j) placement.m[3 * i + j] = std::signbit(centre[j]) ? 0.0f : -0.0f;
    }
  }
  return placement;
}

class PivotCornerOrder : public PinmarkTest {
 protected:
  void RecordNegativeZero() {
    host::TestNode& source = LoneNode("source");
    source.placement = host::MakeTransform(kIdentity, {-0.0f, -0.0f, -0.0f}, 1);
    source.pivot = {-0.0f, -0.0f, -0.0f};
    ASSERT_TRUE(Run(kMemorize, &source));
  }

  // The centre a place run finds for `entries`, the first being the target
  // itself; none when it writes nothing.
  std::optional<Vector3> CentreSeenBy(const std::vector<Entry>& entries, const std::optional<Vector3>& expected) {
    host::TestNode& target = scene_.Add("target");
    target.placement = PlacementShowing(expected);
    target.axisScale = {1, 1, 1};
    for (size_t k = 0; k < entries.size(); ++k) {
      host::TestNode& listed = k == 0 ? target : scene_.Add("listed");
      listed.box = entries[k].box;
      listed.frameTransform = entries[k].frame;
      if (k != 0) listed.axisScale = entries[k].axisScale;
      scene_.ListNode(target, listed);
    }
    scene_.log().Clear();
    EXPECT_TRUE(Run(kPlace, &target));
    const host::SetValue* placed = LastSetValue(scene_.log(), host::Method::kSetPlacement);
    if (placed == nullptr) return std::nullopt;
    const Vector3 t = placed->transform.t;
    return Vector3{-t.x, -t.y, -t.z};
  }
};

TEST_F(PivotCornerOrder, BoundsKeepWhatTheCornerScanKeeps) {
  RecordNegativeZero();
  ListDraw draw(20261212);
  const double odds[] = {0.0, 0.02, 0.08, 0.25};
  for (int scene = 0; scene < 5000; ++scene) {
    std::vector<Entry> entries = scene % 5 == 4 ? draw.ZeroEntries() : draw.Entries(odds[scene % 5]);
    entries[0].axisScale = {1, 1, 1};
    const std::optional<Vector3> expected = CentreOf(entries);
    const std::optional<Vector3> seen = CentreSeenBy(entries, expected);
    ASSERT_EQ(seen.has_value(), expected.has_value()) << "scene " << scene << Describe(entries);
    if (expected) {
      ASSERT_TRUE(SameBits(*seen, *expected))
          << "scene " << scene << ": c = " << ::testing::PrintToString(*seen) << " instead of "
          << ::testing::PrintToString(*expected) << Describe(entries);
    }
  }
}

}  // namespace
}  // namespace orvel::pivot_test
