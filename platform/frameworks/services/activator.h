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

class ActivatorControl {
public:
    // Registered listeners, in registration order.
    static const std::vector<ListenerRecord>& listeners();
    // Sends every listener `activator:receiveEvent:` with an event, as a bound gesture does.
    static void fireEvent();
};

void registerActivatorClasses();

} // namespace frameworks
