#pragma once

// The battery gauge reader: the detailed figures of the battery charger, as the system's registry
// tool prints them, read through a pipeline of the registry tool, grep and sed.

#include "platform/foundation/value.h"

#include <string>

// The value the registry shows for the charger property `key`, as text with the line end the
// pipeline writes ("321\n"); an empty text when the registry does not show the property at the top
// level; none when the output is not valid UTF-8. When several entries show it, one line each, in
// the registry's order. A program that cannot be started raises NSException, left to the caller.
foundation::Value getValue_forKey(const std::string& key);
