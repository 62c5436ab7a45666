#pragma once

// The I/O registry's text form, as `ioreg -rd1` prints one entry: a `+-o NAME  <class …>` line,
// then the properties in braces, one a line. Top-level properties print as `"Name" = value`; nested
// dictionaries print on one line with no spaces around `=`. Flags print as Yes and No, integers in
// decimal, a negative integer as its unsigned 64-bit form, texts in double quotes.

#include "platform/foundation/value.h"
#include "platform/frameworks/services/battery_state.h"

#include <string>

namespace ioreg {

std::string registryValueText(const foundation::Value& value);
std::string registryEntryText(const std::string& className,
                              const frameworks::RegistryProperties& properties);

} // namespace ioreg
