#pragma once

// Activator: listeners register under a name and receive `activator:receiveEvent:`.

#include "platform/runtime/objc.h"

#include <string>
#include <vector>

namespace frameworks {

struct ListenerRecord {
    std::string name;
    std::string className;
};

// Registered listeners, in registration order.
const std::vector<ListenerRecord>& activatorListeners();
// Sends every listener `activator:receiveEvent:` with an event, as a bound gesture does.
void sendActivatorEvent();

void registerActivatorClasses();

} // namespace frameworks
