// A plug-in source that reaches past the public folder into the stand-in's own classes: a target
// built as for the phone must not compile it.
#include "platform/uikit/UIView.h"
