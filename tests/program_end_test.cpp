// How `run` and `serve` end. Ctrl-C is a normal way out: a signal sent to orlet-sim's whole
// process group, as a terminal sends it, stops them with 128+N and nothing alarming, the device's
// processes ended and its temporary folder removed. A bad start of `serve` (a bad line of its
// script, a port in use) is status 2 with the place or the reason.

#include "testing/device_folder.h"
#include "testing/files.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The processes whose command line names `text`.
int processesNaming(const std::string& text) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        try {
            if (fileText(entry.path() / "cmdline").find(text) != std::string::npos) ++count;
        } catch (const std::exception&) {
            // The process ended while its command line was read: it names nothing any more.
        }
    }
    return count;
}

struct Case {
    const char* name;
    std::vector<std::string> arguments; // after orlet-sim
    const char* ready;                  // what orlet-sim prints once its device runs
    int signal;
    int status;
};

void PrintTo(const Case& test, std::ostream* out) {
    *out << test.name;
}

class StopSignal : public ::testing::TestWithParam<Case> {};

TEST_P(StopSignal, EndsTheProgramAndItsDevice) {
    const Case& test = GetParam();
    ScratchFolder folder{"stop"};
    fs::path temporary = folder / "tmp";
    fs::create_directory(temporary);
    int script[2];
    ASSERT_EQ(::pipe(script), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setpgid(0, 0); // a group of its own, as a terminal's job is
        ::setenv("TMPDIR", temporary.c_str(), 1);
        ::dup2(script[0], STDIN_FILENO);
        ::close(script[0]);
        ::close(script[1]);
        int out = ::open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv = {const_cast<char*>(ORLET_SIM)};
        for (const std::string& argument : test.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(ORLET_SIM, argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(script[0]);
    // `run -` reads its script from the pipe, and waits for more once it ran these lines.
    std::string lines = "boot\nshow processes\n";
    ASSERT_EQ(::write(script[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fileText(folder / "out").find(test.ready) == std::string::npos &&
           fileText(folder / "err").find(test.ready) == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << fileText(folder / "err");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(processesNaming(temporary.string()), 0) << "the device's processes are not found";
    ASSERT_EQ(::kill(-pid, test.signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(script[1]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), test.status) << fileText(folder / "err");
    std::string err = fileText(folder / "err");
    EXPECT_EQ(err.find("killed"), std::string::npos) << err;
    EXPECT_EQ(err.find("signal"), std::string::npos) << err;
    // What the run could not remove in its quarter of a second (a loaded machine) a process of
    // its own removes just after.
    for (int tries = 0; tries < 3000 && !fs::is_empty(temporary); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::is_empty(temporary)) << "the temporary device was left behind";
    EXPECT_EQ(processesNaming(temporary.string()), 0) << "the device's processes live on";
}

const Case cases[] = {
    {"RunInterrupted", {"run", "-"}, "\"processes\"", SIGINT, 130},
    {"RunTerminated", {"run", "-"}, "\"processes\"", SIGTERM, 143},
    {"ServeInterrupted", {"serve", "--port", "0"}, "the device is at http", SIGINT, 130},
    {"ServeTerminated", {"serve", "--port", "0"}, "the device is at http", SIGTERM, 143},
};

INSTANTIATE_TEST_SUITE_P(Programs, StopSignal, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

struct Ran {
    int status = -1;
    std::string err;
};

// Runs orlet-sim with `arguments` in `folder`, TMPDIR a folder of its own there.
Ran runIn(const ScratchFolder& folder, const std::string& arguments) {
    fs::create_directories(folder / "tmp");
    std::string line = "cd '" + folder.string() + "' && TMPDIR='" + (folder / "tmp").string() +
                       "' '" ORLET_SIM "' " + arguments + " >/dev/null 2>run.err </dev/null";
    int status = std::system(line.c_str());
    Ran ran{WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(folder / "run.err")};
    fs::remove(folder / "run.err");
    return ran;
}

TEST(Serve, ABadLineOfItsScriptIsPlacedInItsFile) {
    ScratchFolder folder{"serve"};
    std::ofstream(folder / "bad.sim") << "device profile=iphone6\nfrobnicate\n";
    Ran ran = runIn(folder, "serve --port 0 bad.sim");
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err.rfind("bad.sim:2: unknown command frobnicate", 0), 0u) << ran.err;
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));
    fs::remove(folder / "bad.sim");
}

TEST(Serve, APortInUseIsRefusedBeforeAnyDevice) {
    int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::string port = std::to_string(ntohs(address.sin_port));
    ScratchFolder folder{"serve"};
    Ran ran = runIn(folder, "serve --port " + port);
    ::close(taken);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "orlet-sim: cannot listen on 127.0.0.1:" + port + ": it is in use\n");
    EXPECT_TRUE(fs::is_empty(folder / "tmp")) << "a device was laid out";
}

} // namespace
