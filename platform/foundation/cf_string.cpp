/*
 * Boxes C text as a string object, for the two encodings it knows; each refusal is an empty
 * reference, not an exception.
 */
#include "platform/foundation/cf_types.h"
#include "platform/foundation/value.h"

#include <algorithm>
#include <string_view>

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cString,
                                      CFStringEncoding encoding) {
    if (!cString) return CFStringRef();
    std::string_view text(cString);
    if (encoding == kCFStringEncodingASCII) {
        // The top bit marks bytes from 128 up: 0xC3 is refused, 0x41 passes.
        if (std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
            return CFStringRef();
    } else if (encoding != kCFStringEncodingUTF8) {
        return CFStringRef();
    }
    return foundation::box(foundation::Value(std::string(text)));
}
