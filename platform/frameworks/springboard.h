#pragma once

// SpringBoard's own classes, with the stock behaviour the device needs. A stock method records what
// SpringBoard did, for `show system`.

#include "platform/foundation/environment.h"
#include "platform/runtime/objc.h"

#include <string>
#include <vector>

namespace frameworks {

class SpringBoardControl {
public:
    // What SpringBoard's stock methods did, in order ("handleMenuButtonEvent", …).
    static std::vector<std::string>& actions();
    // The application object of SpringBoard (`UIApplication sharedApplication` there).
    static objc::Id application();
};

void registerSpringBoardClasses(const platform::Profile& profile);

} // namespace frameworks
