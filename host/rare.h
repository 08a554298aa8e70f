// A node's value that few nodes of a large scene hold one of their own for,
// kept apart from the node: in place it would add its whole size to each of
// a million nodes, where this adds a pointer. Until one is given it reads as
// kDefault.
//
// Holders that got their value by copying share it until one of them is
// changed, so that a copied scene, or a scene whose nodes were all given one
// holder's value, costs no new values. The count of holders is a plain
// integer: a scene is used by one thread at a time.
//
// A holder has no address of its own to take, so that no one compares its
// bytes for the value's.
#pragma once

#include <cstdint>

namespace orvel::host {

template <typename T, const T& kDefault>
class Rare {
 public:
  Rare() = default;
  Rare(const Rare& other) : shared_(other.shared_) {
    if (shared_ != nullptr) ++shared_->holders;
  }
  Rare& operator=(const Rare& other) {
    // Taken first: `other` may be this holder.
    Shared* const taken = other.shared_;
    if (taken != nullptr) ++taken->holders;
    Drop();
    shared_ = taken;
    return *this;
  }
  Rare& operator=(const T& value) {
    Edit() = value;
    return *this;
  }
  ~Rare() { Drop(); }
  void operator&() const = delete;

  bool given() const { return shared_ != nullptr; }
  operator const T&() const { return shared_ != nullptr ? shared_->value : kDefault; }
  const T* operator->() const { return &static_cast<const T&>(*this); }
  T* operator->() { return &Edit(); }
  // The value to change in place, this holder's alone; kDefault when none
  // was given.
  T& Edit() {
    if (shared_ == nullptr) {
      shared_ = new Shared{kDefault, 1};
    } else if (shared_->holders > 1) {
      --shared_->holders;
      shared_ = new Shared{shared_->value, 1};
    }
    return shared_->value;
  }
  T value_or(const T& otherwise) const { return shared_ != nullptr ? shared_->value : otherwise; }

 private:
  struct Shared {
    T value;
    uint32_t holders;
  };

  void Drop() {
    if (shared_ != nullptr && --shared_->holders == 0) delete shared_;
    shared_ = nullptr;
  }

  Shared* shared_ = nullptr;
};

}  // namespace orvel::host
