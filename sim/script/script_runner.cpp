#include "sim/script/script_runner.h"

#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/ipc/channel.h"
#include "sim/script/screen_picture.h"
#include "sim/script/script_commands.h"
#include "sim/stop_request.h"
#include "sim/words.h"

#include <string>
#include <string_view>
#include <vector>

namespace sim {
namespace {

// What an editor may write before the first line of a UTF-8 file.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// A bad line's message quotes the words it could not take; the middle of a very long one is cut,
// keeping the start of the message and its end, which says what is wrong.
std::string shortened(const std::string& message) {
    constexpr std::size_t head = 300, tail = 100;
    if (message.size() <= head + tail + 40) return message;
    auto boundary = [&](std::size_t at) { // not inside a UTF-8 sequence
        while (at > 0 && (static_cast<unsigned char>(message[at]) & 0xC0) == 0x80)
            --at;
        return at;
    };
    std::size_t cut = boundary(head), resume = boundary(message.size() - tail);
    return message.substr(0, cut) + " … (" + std::to_string(resume - cut) + " bytes cut) … " +
           message.substr(resume);
}

} // namespace

ScriptRunner::ScriptRunner(Device& device, std::ostream& out, std::ostream& err)
    : device_(device), out_(out), err_(err) {}

int ScriptRunner::run(std::istream& script) {
    int status = runLines(script);
    // A script that only lays out a kept device folder, or asks what a device holds before boot,
    // has done what it was for; any other that never boots did nothing.
    if (status == ExitSuccess && !device_.booted() && !queried_ && !device_.root().kept())
        err_ << "orlet-sim: the script never booted the device: nothing ran\n";
    // A recording the script left on is written as record stop would write it, and said so.
    if (status == ExitSuccess && device_.recording()) try {
            nlohmann::json written = device_.stopRecording();
            err_ << "orlet-sim: the script ended with the recording on; "
                 << written.at("file").get<std::string>()
                 << " is written as record stop writes it\n";
        } catch (const ScriptError& error) { // its name no longer takes a file
            err_ << "orlet-sim: " << error.what() << '\n';
            status = ExitBadScript;
        } catch (const std::exception& error) {
            err_ << "orlet-sim: " << error.what() << '\n';
            status = ExitDeviceFailed;
        }
    if (status == ExitSuccess && strict_ && !device_.findings().empty()) {
        std::size_t count = device_.findings().size();
        err_ << "orlet-sim: --strict: " << count
             << (count == 1 ? " plug-in or pane" : " plug-ins or panes") << " did not load\n";
        status = ExitExpectationFailed;
    }
    if (!lastScreen_.empty() && device_.booted() && !device_.hasShutDown()) try {
            drawScreen(device_, writableRegularFile(lastScreen_));
        } catch (const std::exception&) { // a device that failed has no screen to show
        }
    try {
        device_.shutDown();
    } catch (const DeviceFailure& failure) {
        err_ << "orlet-sim: " << failure.what() << '\n';
        if (status == ExitSuccess) status = ExitDeviceFailed;
    }
    return status;
}

int ScriptRunner::runLines(std::istream& script) {
    std::string line;
    if (!profile_.empty()) execute(device_, {"device", "profile=" + profile_});
    for (int number = 1; std::getline(script, line); ++number) {
        if (stopSignal_ && *stopSignal_) return 128 + *stopSignal_;
        if (number == 1 && line.starts_with(byteOrderMark)) line.erase(0, byteOrderMark.size());
        auto stop = [&](const std::exception& error, int status) {
            out_.flush();
            std::string message = error.what();
            if (fileName_.empty())
                err_ << "line " << number << ": ";
            else
                err_ << fileName_ << ':' << number << ": ";
            err_ << (status == ExitBadScript ? shortened(message) : message) << '\n';
            return status;
        };
        try {
            std::vector<std::string> words = splitWords(line);
            if (!profile_.empty() && !words.empty() && words.front() == "device") {
                std::erase_if(words,
                              [](const std::string& word) { return word.starts_with("profile="); });
                words.insert(words.begin() + 1, "profile=" + profile_);
            }
            if (!words.empty() && words.front() == "expect") queried_ = true;
            if (std::optional<nlohmann::json> answer = execute(device_, words)) {
                queried_ = true;
                out_ << dumpLine(*answer) << '\n';
            }
        } catch (const Stopped& stopped) {
            out_.flush();
            return 128 + stopped.signal();
        } catch (const ScriptError& error) {
            return stop(error, ExitBadScript);
        } catch (const ExpectationFailed& failure) {
            return stop(failure, ExitExpectationFailed);
        } catch (const std::exception& error) {
            return stop(error, ExitDeviceFailed);
        }
    }
    out_.flush();
    if (stopSignal_ && *stopSignal_) return 128 + *stopSignal_;
    if (script.bad()) {
        err_ << "orlet-sim: the script could not be read to its end\n";
        return ExitBadScript;
    }
    return ExitSuccess;
}

} // namespace sim
