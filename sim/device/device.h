#pragma once

// The simulated device: a device folder with the plug-ins installed, one `orlet-process` per
// running app, the notifications between them, and the virtual clock. It runs processes and
// answers controls; the script (sim/script/) reads lines into the typed calls below, so
// `orlet-sim` and the tests drive it through the same calls.
//
// The device is deterministic: after every command it runs the processes, in launch order, until
// nothing is due at the current instant in any of them; postings are carried to every process, the
// sender too, as soon as a process answers.

#include "platform/foundation/environment.h"
#include "platform/foundation/notifications.h"
#include "sim/device/battery_model.h"
#include "sim/device/child_process.h"
#include "sim/device/preferences.h"
#include "sim/device/saved_battery.h"
#include "sim/ipc/requests.h"
#include "sim/root/device_root.h"
#include "sim/root/packages.h"

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace sim {

// A plug-in installed beside the packages' own, such as a test fixture.
struct ExtraPlugin {
    std::string name;                 // installed as NAME.dylib with its filter NAME.plist
    std::string library;              // host path of the built library
    std::vector<std::string> bundles; // the filter's `Bundles`
};

struct DeviceOptions {
    // The device folder, kept afterwards; empty for a temporary folder removed with the device.
    std::string root;
    // Where orlet-process and the plug-ins are; empty for $ORLET_BIN_DIR, else this program's
    // own folder.
    std::string binDir;
    std::vector<ExtraPlugin> extraPlugins;
    // The folder relative files of a script (`prefs-raw FILE`) are read from; empty for the
    // current folder.
    std::string scriptFolder;
    // Where the device reports what is wrong but does not stop it (a plug-in that would not load);
    // none writes to standard error.
    std::function<void(const std::string&)> warn;
    // Whether every simulated process runs confined to the device (sim/sandbox/sandbox.h). On a
    // machine that cannot confine, the processes run unconfined and load no package's code but
    // the built package's: said once.
    bool confined = true;
    // Why this machine cannot confine its processes; none asks the kernel.
    std::optional<std::string> cannotConfine;
};

struct LogEntry {
    std::string process;
    int level;
    std::string text;
};

struct NotificationRecord {
    std::string center;
    std::string name;
    std::string from; // the bundle of the posting process, or "script"
    nlohmann::json userInfo;
};

struct ProcessInfo {
    std::string bundle;
    pid_t pid;
    std::vector<std::string> plugins;
    // The plug-ins whose filter list loads them nowhere: [{"plugin","reason"}].
    nlohmann::json skipped;
};

class Device final {
public:
    static constexpr const char* springBoard = "com.apple.springboard";

    // Lays out the device folder, with the built package installed. Raises RootRefusal for a root
    // folder it must not use and DeviceFailure when the built parts are missing.
    explicit Device(DeviceOptions options = {});
    // Ends and reaps every process; removes a temporary device folder.
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The calls below raise DeviceRefusal for a request out of place, RootRefusal for a package or
    // device path the device cannot take, and DeviceFailure when the device itself fails.

    // Setup, before boot.
    platform::Profile& profile() { return profile_; }
    // The user's preferences files, each read from the device and written back by every change.
    Preferences& preferences() { return preferences_; }
    // Packages are installed as dpkg installs them: beside those installed, each in place of an
    // installed package of its name (an upgrade). The log names the maintainer scripts of each,
    // which are recorded, never run.
    // `install colorbanners`: the package of that tweak's stand-in.
    void installColorBanners();
    // `install orlet`: the built package, which a device has unless `install none` leaves it out.
    void installBuiltPackage();
    // `install FILE.deb` (relative to the script's folder); `install none`; `uninstall PACKAGE`.
    void installPackage(const std::string& file);
    void installNoPackage();
    void uninstallPackage(const std::string& package);
    const Packages& packages() const { return packages_; }
    void remove(std::string_view devicePath);
    // The battery is the machine's own, read from a folder laid out like /sys/class/power_supply
    // (relative to the script's folder). Raises DeviceRefusal when the folder has no battery, or
    // when the battery is set already.
    void useHostBattery(const std::string& powerSupplyFolder);
    // The battery is a real phone's, saved from it (relative to the script's folder): SpringBoard
    // receives the status dictionary's own entries, or the registry tool prints the registry
    // text. Raises ScriptError naming a file that cannot be read, DeviceRefusal for one that holds
    // no battery, or when the battery is set already.
    void useSavedBattery(SavedBattery::Form form, const std::string& file);
    // The battery as it is now, and the saved one it comes from (none for a modelled battery).
    frameworks::BatteryState batteryState() const;
    const SavedBattery* savedBattery() const { return saved_ ? &*saved_ : nullptr; }

    // Events.
    bool booted() const { return booted_; }
    // Writes the profile and starts SpringBoard.
    void boot();
    void launch(const std::string& bundleIdentifier);
    // `respring`: SpringBoard's process ends and a new one starts, its plug-ins injected and
    // started afresh with the preferences as they are now; the other processes go on. A process
    // asks for the same through the system service (platform/frameworks/services/system_service.h).
    void respring();
    // Carries a posting of the script to every process.
    void post(const platform::Posting& posting);
    // Raises DeviceRefusal, before any time passes, for a wait that would take a recording past
    // its limits.
    void wait(std::int64_t nanoseconds);
    // Before boot it sets the starting battery, after it SpringBoard receives the change
    // (BatteryModel::change). The registry tool prints the battery as it is now.
    void changeBattery(const BatteryChange& change);
    // `record start`: from now on the screen as the user sees it, one frame every 1/fps s of
    // virtual time, for an animated WebP at `hostPath` (`file` is how answers name it). The frame
    // of an instant shows the screen as the device leaves it, after every line at that instant.
    // Raises DeviceRefusal while a recording is on.
    void startRecording(const std::string& file, const std::string& hostPath, int fps);
    // `record stop`: writes the recording (one frame when no time passed); answers its file, size
    // in pixels, frames stored and length in seconds. Raises DeviceRefusal when none is on, and
    // ScriptError when `hostPath` no longer names a place a file may go (sim/host_files.h).
    nlohmann::json stopRecording();
    bool recording() const { return recording_.has_value(); }
    static constexpr std::int64_t longestRecording = 60'000'000'000; // nanoseconds
    static constexpr std::int64_t mostRecordedFrames = 2000;
    // The windows of every process but SpringBoard, as SpringBoard draws the screen with them:
    // "above", in front of its own, and "apps" (only when an app shows any), under its own.
    nlohmann::json screenLayers();
    // `clock HH:MM`: the device's wall clock shows that local time now, in every process.
    void setClock(int hour, int minute);
    // A control of sim/process/process_controls.h, run in one process. Raises DeviceRefusal,
    // once the device has run on, for what the process will not do as asked.
    nlohmann::json control(const std::string& bundleIdentifier, const std::string& name,
                           const nlohmann::json& arguments = nlohmann::json::object());
    // A control that writes a file, run in one process: the process writes it in the device's
    // scratch folder, where a confined process may write, and the device puts it at the host path
    // `destination` as every file for the user is written (sim/host_files.h).
    nlohmann::json controlWritingFile(const std::string& bundleIdentifier, const std::string& name,
                                      nlohmann::json arguments,
                                      const std::filesystem::path& destination);
    // A touch, in the process named, or else in the front-most process it lands in: for a view's
    // identifier SpringBoard when it has that view, else the front process that has it; for a
    // point the front process with a window under it, else SpringBoard (other processes' windows
    // are in front of SpringBoard's). Each process is asked once, and the one it lands in takes
    // it in that same request. Raises DeviceRefusal, once the device has run on, for a touch the
    // process will not take (no such view, nothing to slide…).
    void touch(const requests::Touch& touch, const std::optional<std::string>& bundleIdentifier);
    // A query of sim/process/process_controls.h, answered by one process.
    nlohmann::json query(const std::string& bundleIdentifier, const requests::Query& query);
    // `{"hit":…}` of the front-most process with a window under the screen point, as a touch
    // there would go; `{"hit":null}` when none has. A point off the screen is refused.
    nlohmann::json hit(const requests::Point& point);
    // Runs every process until nothing is due at the current instant.
    void settle();

    // What the device saw.
    std::int64_t now() const { return now_; }
    const std::vector<LogEntry>& log() const { return log_; }
    const std::vector<NotificationRecord>& notifications() const { return notifications_; }
    std::vector<ProcessInfo> processes() const;
    bool running(std::string_view bundleIdentifier) const;
    const DeviceRoot& root() const { return root_; }
    // What did not load so far, a line each: every plug-in skipped, with its reason, and every
    // pane whose code did not load, each said once in the log and on standard error as it is
    // found.
    const std::vector<std::string>& findings() const { return findings_; }
    const DeviceOptions& options() const { return options_; }
    // The folder of orlet-process, the built package and the drawn images.
    const std::string& binDir() const { return binDir_; }

    // Ends every process; raises DeviceFailure naming each that ended badly (a crash at exit, a
    // leak report…). The device takes no more events afterwards.
    void shutDown();
    bool hasShutDown() const { return shutDown_; }

private:
    struct Process {
        std::unique_ptr<ChildProcess> child;
        std::vector<std::string> plugins;
        nlohmann::json skipped;
        std::optional<std::int64_t> nextDue;
    };
    struct Recording {
        std::string file;
        std::string hostPath;
        int fps;
        std::int64_t start;
        std::int64_t frames = 0; // frames taken, each at its instant
    };
    struct Pending {
        nlohmann::json posting; // encoded
        std::string from;
    };

    void installPlugins();
    Packages::FromCopy buildsCopy() const;
    std::string installed(std::string package);
    void installSystemPrograms();
    BatteryModel& battery();
    void writeBattery();
    void writeClock(int hour, int minute);
    void installPlugin(const ExtraPlugin& plugin);
    void installSystemAssets();
    // Installs the folder make-assets drew beside the programs as `deviceFolder`.
    void installDrawnFolder(const char* drawnName, const char* deviceFolder, const char* what);
    Process& processFor(std::string_view bundleIdentifier);
    // Raises DeviceFailure when the process failed, and when it refused what it may not refuse.
    protocol::Reply exchange(Process& process, nlohmann::json request, bool mayRefuse = false);
    // The processes a touch without in= is offered to, in turn; the last takes it wherever it
    // lands.
    std::vector<std::string> touchOrder(const requests::Target& landing) const;
    void deliverPending();
    void deliverMessages();
    // Starts a process with its plug-ins, without running the device on.
    void startProcess(const std::string& bundleIdentifier);
    std::vector<std::string> trustedPlugins() const;
    std::vector<std::string> trustedPaneFiles() const;
    void restartSpringBoard();
    void warn(const std::string& message) const;
    // The instant of a recording's frame, from its start.
    std::int64_t frameInstant(std::int64_t frame) const;
    void checkRecordingLimits(std::int64_t until) const;
    // Moves the clock on to `instant`, taking the frames due at the instant it leaves, and runs
    // what falls due.
    void advanceTo(std::int64_t instant);
    void takeFrame();

    DeviceOptions options_;
    std::string binDir_;
    DeviceRoot root_;
    Packages packages_;
    // The built package's name while the device has it: from the start, or by `install orlet`.
    std::optional<std::string> builtByDefault_;
    platform::Profile profile_;
    Preferences preferences_{root_};
    bool booted_ = false;
    bool shutDown_ = false;
    std::int64_t now_ = 0;
    std::vector<Process> processes_; // in launch order
    std::vector<Pending> pending_;
    std::vector<nlohmann::json> pendingMessages_; // encoded, "from" filled in
    std::vector<LogEntry> log_;
    // The plug-ins skipped so far, with their reasons: each is said once in the log.
    std::set<std::pair<std::string, std::string>> skippedSaid_;
    std::vector<std::string> findings_;
    // Why the processes run unconfined though confinement was asked for; none while confined.
    std::optional<std::string> unconfinedBecause_;
    std::vector<NotificationRecord> notifications_;
    std::optional<BatteryModel> battery_; // made for the profile's model when first needed
    std::optional<SavedBattery> saved_;   // the battery's figures come from it when there is one
    std::optional<std::pair<int, int>> startingClock_;
    std::optional<Recording> recording_;
};

} // namespace sim
