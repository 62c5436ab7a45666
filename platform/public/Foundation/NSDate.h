#pragma once

// Dates, time zones and the formatter between them and text.

#include "Foundation/NSString.h"

namespace objc {

using NSTimeInterval = double;

class NSDate : public NSObject {
public:
    static constexpr const char* className = "NSDate";
    using NSObject::NSObject;

    // Now.
    static NSDate date() { return sendToClass<"date", Id>(className); }
    NSTimeInterval timeIntervalSince1970() const {
        return send<"timeIntervalSince1970", NSTimeInterval>(*this);
    }
};

class NSTimeZone : public NSObject {
public:
    static constexpr const char* className = "NSTimeZone";
    using NSObject::NSObject;

    static NSTimeZone localTimeZone() { return sendToClass<"localTimeZone", Id>(className); }
};

class NSDateFormatter : public NSObject {
public:
    static constexpr const char* className = "NSDateFormatter";
    using NSObject::NSObject;

    void setTimeZone(const NSTimeZone& zone) const { send<"setTimeZone:">(*this, zone); }
    void setDateFormat(const NSString& format) const { send<"setDateFormat:">(*this, format); }
    NSString stringFromDate(const NSDate& date) const {
        return send<"stringFromDate:", Id>(*this, date);
    }
};

} // namespace objc
