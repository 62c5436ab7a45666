#pragma once

// What SpringBoard did, in order, for `show system`: its stock methods ("handleMenuButtonEvent",
// …) and what the rooms it is made of did (the long look closing). Cleared when SpringBoard's
// classes are registered.

#include <string>
#include <vector>

namespace frameworks {

std::vector<std::string>& springBoardActions();

} // namespace frameworks
