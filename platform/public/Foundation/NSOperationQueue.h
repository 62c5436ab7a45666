#pragma once

#include "Foundation/NSObject.h"

namespace objc {

class NSOperationQueue : public NSObject {
public:
    static constexpr const char* className = "NSOperationQueue";
    using NSObject::NSObject;

    void setMaxConcurrentOperationCount(NSInteger count) const {
        send<"setMaxConcurrentOperationCount:">(*this, count);
    }
    void addOperationWithBlock(Block<void()> block) const {
        send<"addOperationWithBlock:">(*this, block);
    }
    void waitUntilAllOperationsAreFinished() const {
        send<"waitUntilAllOperationsAreFinished">(*this);
    }
};

} // namespace objc
