#include "testing/battery_device.h"

#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

BatteryDevice::BatteryDevice() {
    fs::create_directories(root_ / "usr/sbin");
    fs::create_directories(root_ / "bin");
    fs::create_symlink(ORLET_IOREG_PATH, root_ / "usr/sbin/ioreg");
    fs::create_symlink("/bin/grep", root_ / "bin/grep");
    fs::create_symlink("/bin/sed", root_ / "bin/sed");
    setBattery(exampleBattery());
}

void BatteryDevice::setBattery(const frameworks::BatteryState& state) {
    frameworks::writeBatteryState(root_.string(), state);
}

void BatteryDevice::replaceRegistry(const std::string& script) {
    removeRegistry();
    fs::path tool = root_ / "usr/sbin/ioreg";
    std::ofstream(tool) << "#!/bin/sh\n" << script;
    fs::permissions(tool, fs::perms::owner_all);
}

void BatteryDevice::removeRegistry() {
    fs::remove(root_ / "usr/sbin/ioreg");
}

void BatteryDevice::boot(platform::Profile profile) {
    platform::setUp(profile, root_.string(), "com.apple.springboard");
}

void writeSupply(const fs::path& folder,
                 std::initializer_list<std::pair<const char*, const char*>> files) {
    fs::create_directories(folder);
    for (const auto& [name, value] : files)
        std::ofstream(folder / name) << value << "\n";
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
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(count));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
