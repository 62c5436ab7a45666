#include "springboard/gauge.h"

#include "platform/foundation/format.h"
#include "platform/foundation/task.h"

using foundation::NSPipe;
using foundation::NSTask;
using foundation::stringWithFormat;

foundation::Value getValue_forKey(const std::string& key) {
    // ioreg -rd1 -c AppleARMPMUCharger | grep -o '"KEY" = [^ ]*' | sed -e … (four edits)
    auto ioreg = NSTask::new_();
    ioreg->setLaunchPath("/usr/sbin/ioreg");
    ioreg->setArguments({"-rd1", "-c", "AppleARMPMUCharger"});
    auto registry = NSPipe::new_();
    ioreg->setStandardOutput(registry);
    ioreg->launch();

    // Only a top-level property has a space on each side of its "=".
    auto grep = NSTask::new_();
    grep->setLaunchPath("/bin/grep");
    grep->setArguments({"-o", stringWithFormat("%c%@%c = [^ ]*", '"', key, '"')});
    grep->setStandardInput(registry);
    auto matches = NSPipe::new_();
    grep->setStandardOutput(matches);
    grep->launch();

    // "KEY" = 321  ->  KEY321  ->  321
    auto sed = NSTask::new_();
    sed->setLaunchPath("/bin/sed");
    sed->setArguments({"-e", "s/=//g", "-e", stringWithFormat("s/%c//g", '"'), "-e", "s/ //g", "-e",
                       stringWithFormat("s/%@//", key)});
    sed->setStandardInput(matches);
    auto values = NSPipe::new_();
    sed->setStandardOutput(values);
    sed->launch();

    foundation::Data output = values->fileHandleForReading()->readDataToEndOfFile();
    auto text = foundation::stringWithData(output, foundation::NSUTF8StringEncoding);
    return text ? foundation::Value(*text) : foundation::Value();
}
