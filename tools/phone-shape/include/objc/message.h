#pragma once

// The phone's message senders (<objc/message.h>), declared without a prototype as the SDK does
// by default: a caller casts each to the function type of the message it sends.

#include "objc/objc.h"

extern "C" {

struct objc_super {
    id receiver;
    Class super_class;
};

void objc_msgSend(void);
void objc_msgSendSuper(void);
}
