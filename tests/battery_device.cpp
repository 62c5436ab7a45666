/*
 * Sets up a throwaway folder that stands for the device's file system, with the registry tool, the
 * text tools, a battery state and preferences at the paths they have on a device. Booting points
 * the simulated platform at that folder, so battery and preferences can be changed before or after
 * it. A separate helper runs a real program and collects its output and exit code.
 */
#include "tests/battery_device.h"

#include "platform/foundation/plist.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path freshFolder() {
    static std::atomic<int> next{0};
    // The process id keeps parallel test programs apart and the counter keeps devices within one
    // apart. A folder left by an earlier process with the same id is removed first.
    fs::path folder = fs::temp_directory_path() /
                      ("orlet-battery-" + std::to_string(getpid()) + "-" + std::to_string(next++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

BatteryDevice::BatteryDevice() : root_(freshFolder()) {
    fs::create_directories(root_ / "usr/sbin");
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "var/mobile/Library/Preferences");
    fs::create_symlink(ORLET_IOREG_PATH, root_ / "usr/sbin/ioreg");
    fs::create_symlink("/bin/grep", root_ / "bin/grep");
    fs::create_symlink("/bin/sed", root_ / "bin/sed");
    setBattery(exampleBattery());
}

BatteryDevice::~BatteryDevice() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void BatteryDevice::setBattery(const frameworks::BatteryState& state) {
    frameworks::writeBatteryState(root_.string(), state);
}

void BatteryDevice::replaceRegistry(const std::string& script) {
    // The link has to go first: opening it for writing would follow it and overwrite the real
    // tool.
    removeRegistry();
    fs::path tool = root_ / "usr/sbin/ioreg";
    std::ofstream(tool) << "#!/bin/sh\n" << script;
    fs::permissions(tool, fs::perms::owner_all);
}

void BatteryDevice::removeRegistry() {
    fs::remove(root_ / "usr/sbin/ioreg");
}

void BatteryDevice::writePreferences(const foundation::Dictionary& entries) {
    auto bytes =
        foundation::serializePropertyList(foundation::Value(entries), foundation::PlistFormat::Xml);
    fs::path file = root_ / "var/mobile/Library/Preferences/com.brennix.OrletPrefs.plist";
    // A new file, as the settings pane writes it: a reader never sees half of it.
    fs::path partial = file;
    partial += ".partial";
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the rename.
    std::ofstream(partial, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    fs::rename(partial, file);
}

void BatteryDevice::boot(platform::Profile profile) {
    platform::setUp(profile, root_.string(), "com.apple.springboard");
}

frameworks::BatteryState exampleBattery() {
    frameworks::BatteryState state;
    // The level agrees with the capacities: 523 of 620 is 84.4 percent.
    state.level = 84;
    state.currentCapacity = 523;
    state.maxCapacity = 620;
    state.designCapacity = 810;
    state.amperage = -300;
    state.temperature = 945;
    state.cycles = 321;
    state.voltage = 3900;
    return state;
}

ProgramRun runProgram(const std::vector<std::string>& argv, bool quietErrors) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (quietErrors) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> arguments;
        for (const std::string& argument : argv)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        // `execv` does not search PATH, so the first argument must be a path. It returns only on
        // failure, which the parent then sees as exit code 127.
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    // While the parent held this end open, the read below would never reach the end of the output.
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t count;
    // Read to the end before waiting, since a child that fills the pipe would otherwise block and
    // never exit.
    while ((count = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(count));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit code and gives -1, with the output it had written.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
