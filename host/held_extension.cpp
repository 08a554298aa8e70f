/*
 * Holds one extension reference and reads or writes its option and keep fields through the module
 * contract accessors.
 */
#include "host/held_extension.h"

#include "host/module_contract.h"

namespace orvel::host {

void HeldExtension::Release() {
  if (object_ != nullptr) object_->Release();
  // Nulled so that a later Release, or the destructor, does nothing.
  object_ = nullptr;
}

OptionCode HeldExtension::option() const { return ReadOptionCode(object_); }
void HeldExtension::SetOption(OptionCode code) { WriteOptionCode(object_, code); }
uint8_t HeldExtension::keep() const { return ReadKeepTranslation(object_); }
void HeldExtension::SetKeep(uint8_t keep) { WriteKeepTranslation(object_, keep); }

}  // namespace orvel::host
