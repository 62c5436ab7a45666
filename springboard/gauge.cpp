#include "springboard/gauge.h"

#include "Foundation/Foundation.h"
#include "Foundation/format.h"

#include <exception>
#include <mutex>

using foundation::stringWithFormat;
using objc::NSArray;
using objc::NSOperationQueue;
using objc::NSPipe;
using objc::NSString;
using objc::NSTask;

GaugeReading startGaugeReading(const std::string& key) {
    GaugeReading reading;
    // ioreg -rd1 -c AppleARMPMUCharger | grep -o '"KEY" = [^ ]*' | sed -e … (four edits)
    NSTask ioreg = objc::new_<NSTask>();
    ioreg.setLaunchPath(NSString::stringWithUTF8String("/usr/sbin/ioreg"));
    ioreg.setArguments(NSArray::arrayWithObjects(
        {NSString::stringWithUTF8String("-rd1"), NSString::stringWithUTF8String("-c"),
         NSString::stringWithUTF8String("AppleARMPMUCharger")}));
    NSPipe registry = NSPipe::pipe();
    ioreg.setStandardOutput(registry);
    ioreg.launch();
    reading.programs.push_back(ioreg);

    // Only a top-level property has a space on each side of its "=".
    NSTask grep = objc::new_<NSTask>();
    grep.setLaunchPath(NSString::stringWithUTF8String("/bin/grep"));
    grep.setArguments(NSArray::arrayWithObjects(
        {NSString::stringWithUTF8String("-o"),
         NSString::stringWithUTF8String(stringWithFormat("%c%@%c = [^ ]*", '"', key, '"'))}));
    grep.setStandardInput(registry);
    NSPipe matches = NSPipe::pipe();
    grep.setStandardOutput(matches);
    grep.launch();
    reading.programs.push_back(grep);

    // "KEY" = 321  ->  KEY321  ->  321
    NSTask sed = objc::new_<NSTask>();
    sed.setLaunchPath(NSString::stringWithUTF8String("/bin/sed"));
    sed.setArguments(NSArray::arrayWithObjects(
        {NSString::stringWithUTF8String("-e"), NSString::stringWithUTF8String("s/=//g"),
         NSString::stringWithUTF8String("-e"), NSString::stringWithUTF8String("s/\"//g"),
         NSString::stringWithUTF8String("-e"), NSString::stringWithUTF8String("s/ //g"),
         NSString::stringWithUTF8String("-e"),
         NSString::stringWithUTF8String(stringWithFormat("s/%@//", key))}));
    sed.setStandardInput(matches);
    reading.output = NSPipe::pipe();
    sed.setStandardOutput(reading.output);
    sed.launch();
    reading.programs.push_back(sed);
    return reading;
}

foundation::Value finishGaugeReading(GaugeReading& reading) {
    objc::NSData output = reading.output.fileHandleForReading().readDataToEndOfFile();
    return foundation::unbox(objc::NSStringWithData(output, objc::NSUTF8StringEncoding));
}

foundation::Value getValue_forKey(const std::string& key) {
    GaugeReading reading = startGaugeReading(key);
    return finishGaugeReading(reading);
}

namespace {

// The seven launchers: each starts one pipeline and reads it, so that the seven readings of a
// sampling start side by side instead of one program after another from one thread. Made at the
// first sampling and kept while Orlet is loaded; made again for a platform started afresh in the
// same process (a test's next device), which answers no object of the one before.
NSOperationQueue gaugeLaunchers() {
    static std::mutex made;
    static NSOperationQueue launchers;
    std::lock_guard lock(made);
    if (!objc::isKindOfClass(launchers, objc::objc_getClass(NSOperationQueue::className))) {
        launchers = objc::new_<NSOperationQueue>();
        launchers.setMaxConcurrentOperationCount(7);
    }
    return launchers;
}

} // namespace

void readGaugeValues(const std::vector<std::string>& keys,
                     const std::function<void(std::size_t, const foundation::Value&)>& store,
                     const GaugeStarter& start) {
    // Each launcher writes only its own reading, and nothing is looked at before all are done.
    std::vector<foundation::Value> values(keys.size());
    std::vector<std::exception_ptr> failures(keys.size());
    NSOperationQueue launchers = gaugeLaunchers();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        launchers.addOperationWithBlock(objc::Block<void()>([&, i] {
            try {
                GaugeReading reading = start(keys[i]);
                values[i] = finishGaugeReading(reading);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }));
    }
    launchers.waitUntilAllOperationsAreFinished();
    // As if read one after another: what comes after the first failure is dropped.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (failures[i]) std::rethrow_exception(failures[i]);
        store(i, values[i]);
    }
}
