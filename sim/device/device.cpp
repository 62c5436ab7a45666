/*
 * Runs the simulated device: it lays out the device's files, starts a child process for each
 * bundle that runs and owns the virtual clock now_ they share. Requests pass through exchange,
 * which stamps them with now_ and collects the reply's log lines, postings, messages and next due
 * time. What processes send waits in pending_ and pendingMessages_ until settle delivers it and
 * runs the due processes, round after round, until the instant is quiet; wait then moves the clock
 * to the next due time. boot writes the profile, battery and clock files before it starts
 * SpringBoard, so settings made earlier are only held in memory.
 */
#include "sim/device/device.h"

#include "platform/foundation/date.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/replace_file.h"
#include "platform/frameworks/services/system_service.h"
#include "platform/frameworks/settings/settings_pages.h"
#include "sim/device/device_refusal.h"
#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/ipc/profiles.h"
#include "sim/sandbox/sandbox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* pluginFolder = "/Library/MobileSubstrate/DynamicLibraries";
// The package the build makes beside the programs, which a device has unless told otherwise.
constexpr const char* builtPackage = ORLET_BUILT_PACKAGE;
constexpr const char* colorBannersPackage = ORLET_COLORBANNERS_PACKAGE;
// The platform's own images, drawn by make-assets beside the programs.
constexpr const char* drawnSystemAssets = "system-assets";
// The Settings app's row icons, drawn there too.
constexpr const char* drawnSettingsIcons = "settings-assets";
constexpr const char* systemAssetFolder =
    "/System/Library/PrivateFrameworks/BulletinBoard.framework";
constexpr const char* profilePath = "/.device/profile.json";
// How the Settings app begins its line about a pane whose code did not load.
constexpr std::string_view paneProblemPrefix = "PreferenceLoader: ";
// Where a process writes a file the device then puts where the user asked (a screenshot, a
// recording): beneath the device, where a confined process may write.
constexpr const char* scratchFolder = ".device/scratch";
// A cascade of postings that never ends at one instant is a fault of the plug-ins, not a wait.
constexpr int settleRoundLimit = 1000;

// The folder of the running program, from the link Linux keeps to its executable; the current
// folder when that link cannot be read.
std::string programFolder() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

// The option wins over ORLET_BIN_DIR, and that over the program's own folder. A variable that is
// set but empty counts as unset.
std::string findBinDir(const std::string& given) {
    if (!given.empty()) return given;
    if (const char* fromEnvironment = std::getenv("ORLET_BIN_DIR");
        fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return programFolder();
}

// For one bundle "a.b" this gives {Filter = {Bundles = (a.b)}}, the form in which a plug-in's
// filter names the processes it loads into.
std::vector<std::uint8_t> filterPropertyList(const std::vector<std::string>& bundles) {
    foundation::Array list(bundles.begin(), bundles.end());
    foundation::Dictionary filter{{"Bundles", foundation::Value(list)}};
    foundation::Dictionary root{{"Filter", foundation::Value(filter)}};
    return foundation::serializePropertyList(foundation::Value(root), foundation::PlistFormat::Xml);
}

// Keeps six decimals, so 1,500,000,000 ns reads "1.500000 s"; shortSeconds drops the trailing
// zeros.
std::string secondsText(std::int64_t nanoseconds) {
    return std::to_string(static_cast<double>(nanoseconds) / 1e9) + " s";
}

// "61.5 s".
std::string shortSeconds(std::int64_t nanoseconds) {
    std::ostringstream text;
    text << static_cast<double>(nanoseconds) / 1e9 << " s";
    return text.str();
}

} // namespace

// The other members are built from options_, as the parameter has been moved from by then.
// unconfinedBecause_ stays empty both when confinement works and when it is switched off;
// startProcess tells those two apart by options_.confined.
Device::Device(DeviceOptions options)
    : options_(std::move(options)), binDir_(findBinDir(options_.binDir)), root_(options_.root),
      packages_(root_, ORLET_DEVICE_ARCHITECTURE) {
    if (options_.confined) {
        unconfinedBecause_ =
            options_.cannotConfine ? options_.cannotConfine : sandbox::whyNotConfinable();
        if (unconfinedBecause_)
            warn("this machine cannot confine a package's code (" + *unconfinedBecause_ +
                 "): only the built package's plug-ins load; --no-sandbox loads every package's "
                 "code, unconfined");
    }
    installPlugins();
    installSystemPrograms();
    installSystemAssets();
    root_.makeFolders("/var/mobile/Library/Preferences");
}

// shutDown throws when a process ended badly, and an exception that leaves a destructor ends the
// program, so it becomes a warning here. A caller that wants the error calls shutDown itself
// first; this call then returns at once.
Device::~Device() {
    try {
        shutDown();
    } catch (const std::exception& error) {
        warn(error.what());
    }
}

void Device::warn(const std::string& message) const {
    if (options_.warn)
        options_.warn(message);
    else
        std::cerr << "orlet-sim: " << message << '\n';
}

// Both the process program and the built package must exist before anything is installed. The
// extra plug-ins come after the package.
void Device::installPlugins() {
    if (access((binDir_ + "/orlet-process").c_str(), X_OK) != 0)
        throw DeviceFailure("no orlet-process in " + binDir_ +
                            " (build it, or set ORLET_BIN_DIR to the folder that has it)");
    fs::path built = fs::path(binDir_) / builtPackage;
    if (!fs::exists(built))
        throw DeviceFailure("no " + built.string() + " (build the orlet-package target)");
    builtByDefault_ = packages_.install(built, buildsCopy());
    for (const ExtraPlugin& plugin : options_.extraPlugins)
        installPlugin(plugin);
}

// In a temporary device each file is a hard link of the drawn one, so installing copies no byte,
// yet the device's entry is its own: `remove` unlinks the device's name and leaves the drawn file,
// and nothing the device writes goes through a link (DeviceRoot replaces a file it writes). A kept
// device outlives the build, whose next drawing must not change it, so it gets copies; so does a
// device on another file system.
void Device::installSystemAssets() {
    installDrawnFolder(drawnSystemAssets, systemAssetFolder,
                       "the device's folder of system assets");
    installDrawnFolder(drawnSettingsIcons, frameworks::settings::kSystemIconFolder,
                       "the Settings app's folder of icons");
}

// Places each drawn file at the same relative path below deviceFolder, so "a/b.png" in the drawn
// folder becomes deviceFolder/a/b.png. A build without the drawn folder is no error: the device
// goes without it.
void Device::installDrawnFolder(const char* drawnName, const char* deviceFolder, const char* what) {
    fs::path drawn = fs::path(binDir_) / drawnName;
    if (!fs::is_directory(drawn)) return;
    root_.makeFolders(deviceFolder);
    // Its files are the build's own (hard links), which no package may place anything over.
    packages_.guard(deviceFolder, what, true);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drawn)) {
        std::string target =
            std::string(deviceFolder) + "/" + entry.path().lexically_relative(drawn).string();
        if (entry.is_directory()) {
            root_.makeFolders(target);
            continue;
        }
        // linkat refuses a name that exists, so an entry left from an earlier use of the device is
        // unlinked first. The result is ignored because the name may well be absent.
        auto [folder, name] = root_.openParent(target, DeviceRoot::Way::NoLinks, true);
        unlinkat(folder.get(), name.c_str(), 0);
        if (root_.kept() ||
            linkat(AT_FDCWD, entry.path().c_str(), folder.get(), name.c_str(), 0) != 0) {
            std::ifstream drawnFile(entry.path(), std::ios::binary);
            root_.writeFile(
                target, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(drawnFile), {}));
        }
    }
}

// The programs Orlet's gauge reader runs: the device's registry tool, and the host's own grep and
// sed. A device without one still runs; Orlet's reader then fails as on a phone that lacks it.
void Device::installSystemPrograms() {
    const std::pair<std::string, const char*> programs[] = {
        {binDir_ + "/ioreg", "/usr/sbin/ioreg"},
        {"/bin/grep", "/bin/grep"},
        {"/bin/sed", "/bin/sed"},
    };
    for (const auto& [program, devicePath] : programs) {
        // A missing program costs a warning and the loop goes on, whereas installPlugins stops the
        // device when its own files are missing.
        if (access(program.c_str(), X_OK) != 0) {
            warn("no " + program + ": the device has no " + devicePath);
            continue;
        }
        root_.placeLink(devicePath, fs::absolute(program).string());
        packages_.guard(devicePath, "the device's link to a program of this machine", false);
    }
}

// The filter and the library share one base name, which pairs them for the loader. The same name
// is what trustedPlugins hands on, so it must match the library's file name without ".dylib".
void Device::installPlugin(const ExtraPlugin& plugin) {
    if (!fs::exists(plugin.library))
        throw DeviceFailure("no " + plugin.library + " (build the " + plugin.name + " target)");
    std::string base = std::string(pluginFolder) + "/" + plugin.name;
    root_.writeFile(base + ".plist", filterPropertyList(plugin.bundles));
    root_.placeLink(base + ".dylib", fs::absolute(plugin.library).string());
    packages_.guard(base + ".dylib", "the device's link to a library of this machine", false);
}

// Filtered into SpringBoard, whose banners it colours; another process loads it only by asking.
// The stand-in's own package, beside the built one, installed as any package is.
void Device::installColorBanners() {
    fs::path deb = fs::path(binDir_) / colorBannersPackage;
    if (!fs::exists(deb))
        throw DeviceFailure("no " + deb.string() + " (build the colorbanners-package target)");
    installed(packages_.install(deb, buildsCopy()));
}

// Sets builtByDefault_ again, which puts the package's files back on the lists of trustedPlugins
// and trustedPaneFiles. Unlike the install at construction, this one also logs the maintainer
// scripts.
void Device::installBuiltPackage() {
    builtByDefault_ = packages_.install(fs::path(binDir_) / builtPackage, buildsCopy());
    installed(*builtByDefault_);
}

// A relative path counts from the script's folder when there is one: "x.deb" in a script kept in
// /t means /t/x.deb. With no script folder it stays relative to the current one.
void Device::installPackage(const std::string& file) {
    fs::path deb(file);
    if (deb.is_relative() && !options_.scriptFolder.empty())
        deb = fs::path(options_.scriptFolder) / deb;
    std::string package = installed(packages_.install(deb, Packages::FromCopy::No));
    // An upgrade of the built package takes its place: `install none` then has none to leave out.
    if (builtByDefault_ == package) builtByDefault_.reset();
}

// A temporary device links the files of the build's unpacked copy; a kept device outlives the
// build, whose next package must not change it, so it gets copies of its own.
Packages::FromCopy Device::buildsCopy() const {
    return root_.kept() ? Packages::FromCopy::Copy : Packages::FromCopy::Link;
}

// The device's log says which maintainer scripts of the package were recorded and not run.
std::string Device::installed(std::string package) {
    // Hands the package name back unchanged, so that a call to install can be wrapped in this one.
    // Nothing is logged for a package without maintainer scripts.
    std::vector<std::string> scripts = packages_.maintainerScripts(package);
    std::string names;
    for (const std::string& script : scripts)
        names += (names.empty() ? "" : ", ") + script;
    if (!scripts.empty())
        log_.push_back({"dpkg", 4,
                        package + ": " + names +
                            " not run: maintainer scripts would run on this machine, outside the "
                            "device (recorded in /var/lib/dpkg/info)"});
    return package;
}

void Device::installNoPackage() {
    // The exchange empties builtByDefault_ before uninstall runs, so a second call does nothing,
    // and the package is off the trusted lists even if uninstall throws.
    if (builtByDefault_) packages_.uninstall(*std::exchange(builtByDefault_, std::nullopt));
}

void Device::uninstallPackage(const std::string& package) {
    packages_.uninstall(package);
    // Forgetting the name also takes the package off the lists that trustedPlugins and
    // trustedPaneFiles give to processes started later.
    if (builtByDefault_ == package) builtByDefault_.reset();
}

void Device::remove(std::string_view devicePath) {
    root_.remove(devicePath);
}

// Must come before anything that settles the battery: battery() creates the default one on first
// use, and both changeBattery and boot reach it. After either of them this call is refused.
void Device::useHostBattery(const std::string& powerSupplyFolder) {
    if (battery_)
        throw DeviceRefusal("the battery is set already: choose the host's before battery");
    fs::path folder(powerSupplyFolder);
    if (folder.is_relative() && !options_.scriptFolder.empty())
        folder = fs::path(options_.scriptFolder) / folder;
    battery_ = BatteryModel::fromPowerSupply(folder,
                                             [this](const std::string& message) { warn(message); });
}

void Device::useSavedBattery(SavedBattery::Form form, const std::string& file) {
    if (battery_)
        throw DeviceRefusal("the battery is set already: choose the saved battery before battery");
    fs::path path(file);
    if (path.is_relative() && !options_.scriptFolder.empty())
        path = fs::path(options_.scriptFolder) / path;
    // From here saved_ is the source and battery_ is derived from it; changeBattery keeps that
    // direction.
    saved_ = SavedBattery::read(form, path);
    battery_ = BatteryModel(saved_->state());
}

// Made on first use, so the hardware model counts as it stands at that moment and a later change
// of profile_.machine no longer alters the battery.
BatteryModel& Device::battery() {
    if (!battery_) battery_ = BatteryModel::forMachine(profile_.machine);
    return *battery_;
}

// Answers the same default as battery() but does not store it, so merely reading the figures
// leaves the choice of battery open.
frameworks::BatteryState Device::batteryState() const {
    return battery_ ? battery_->state() : BatteryModel::forMachine(profile_.machine).state();
}

// Through the device's folder, as every file of it: a link a process made there leads nowhere.
void Device::writeBattery() {
    auto bytesOf = [](const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    root_.writeFile(frameworks::kBatteryStateDevicePath,
                    bytesOf(frameworks::batteryStateToJson(battery().state())));
    // The saved battery's own file is rewritten together with the state file, so that readers of
    // either one see the same change.
    if (saved_) {
        auto [devicePath, text] = saved_->file();
        root_.writeFile(devicePath, bytesOf(text));
    }
}

void Device::changeBattery(const BatteryChange& change) {
    // A saved battery changes only the entries the line names; the figures follow from them.
    if (saved_) {
        saved_->change(change);
        battery_ = BatteryModel(saved_->state());
    } else {
        battery().change(change);
    }
    // Before boot the change stays in memory, and boot writes it out. Afterwards the files are
    // written before SpringBoard is told, so a process that reads them on hearing of the change
    // finds the new figures.
    if (!booted_) return;
    writeBattery();
    if (running(springBoard))
        control(springBoard, "battery",
                nlohmann::json::parse(frameworks::batteryStateToJson(battery_->state())));
}

void Device::setClock(int hour, int minute) {
    if (!booted_) {
        // Only the last time set before boot is kept; boot writes it.
        startingClock_ = {hour, minute};
        return;
    }
    writeClock(hour, minute);
    // processes() returns a copy. control settles, which can start a process and add to
    // processes_, so looping over the member itself would not be valid.
    for (const ProcessInfo& process : processes())
        control(process.bundle, "clock");
}

// The zone is the profile's as it is when the clock is written, so a clock set before `device
// tz=` still shows its time of day.
void Device::writeClock(int hour, int minute) {
    using foundation::WallClock;
    // Without a clock file on the device the default anchor of the profile's zone is the starting
    // point; otherwise the new time is worked out from the anchor the file holds.
    std::optional<std::string> text =
        root_.readFile(WallClock::kClockDevicePath, platform::kLargestStateFile);
    WallClock::Anchor current =
        text ? WallClock::clockOfText(*text, root_.hostPath(WallClock::kClockDevicePath).string())
             : WallClock::defaultAnchor(profile_.timeZone);
    std::string clock = WallClock::clockText(
        WallClock::settingLocalTime(current, now_, hour, minute, profile_.timeZone));
    root_.writeFile(WallClock::kClockDevicePath,
                    std::vector<std::uint8_t>(clock.begin(), clock.end()));
}

// The files are written before launch so that they are in place when SpringBoard starts. booted_
// is set before launch too, so the device counts as booted, and a second boot is refused, even if
// that start fails.
void Device::boot() {
    if (booted_) throw DeviceRefusal("the device has already booted");
    std::string profile = profileToJson(profile_).dump(2) + "\n";
    root_.writeFile(profilePath, std::vector<std::uint8_t>(profile.begin(), profile.end()));
    writeBattery();
    if (startingClock_) writeClock(startingClock_->first, startingClock_->second);
    booted_ = true;
    launch(springBoard);
}

// The settle delivers whatever the start-up posted or sent, so the device is quiet when this
// returns.
void Device::launch(const std::string& bundleIdentifier) {
    if (running(bundleIdentifier)) throw DeviceRefusal(bundleIdentifier + " is already running");
    startProcess(bundleIdentifier);
    settle();
}

void Device::respring() {
    if (!running(springBoard)) throw DeviceRefusal(std::string(springBoard) + " is not running");
    restartSpringBoard();
    settle();
}

// Does not settle, because deliverMessages calls it from inside settle; respring settles for
// itself. The stopped process keeps its entry in processes_, and the new one is appended, which is
// why lookups check running() as well as the bundle.
void Device::restartSpringBoard() {
    for (Process& process : processes_)
        if (process.child->running() && process.child->bundleIdentifier() == springBoard)
            if (std::string how = process.child->stop(); !how.empty())
                throw DeviceFailure(std::string(springBoard) + " (pid " +
                                    std::to_string(process.child->pid()) + ") " + how +
                                    " at the respring");
    startProcess(springBoard);
}

// Chooses among three sets of options. If confinement is wanted but impossible, only the trusted
// plug-ins and pane files are named as loadable, with the reason for the rest; if it is possible,
// the process is confined; if it is switched off, no option is passed.
void Device::startProcess(const std::string& bundleIdentifier) {
    Process process;
    std::vector<std::string> confinement;
    if (unconfinedBecause_) {
        confinement.insert(confinement.end(),
                           {"--only-load-why", "this machine cannot confine a package's code (" +
                                                   *unconfinedBecause_ +
                                                   "): run with --no-sandbox to load it"});
        for (const std::string& name : trustedPlugins())
            confinement.insert(confinement.end(), {"--only-load", name});
        for (const std::string& file : trustedPaneFiles())
            confinement.insert(confinement.end(), {"--only-code", file});
    } else if (options_.confined) {
        confinement.push_back("--confine");
        // A library the device links to from outside the build (a test's fixture) is read there.
        for (const ExtraPlugin& plugin : options_.extraPlugins)
            confinement.insert(confinement.end(),
                               {"--read", fs::absolute(plugin.library).string()});
    }
    process.child = std::make_unique<ChildProcess>(binDir_ + "/orlet-process", bundleIdentifier,
                                                   root_.path().string(), confinement);
    // Stored before the first request, so that the due time exchange records lands in the kept
    // entry and not in the local object, which has been moved from.
    processes_.push_back(std::move(process));
    protocol::Reply reply = exchange(processes_.back(), {{"op", protocol::opStart}});
    Process& started = processes_.back();
    started.plugins = reply.result.at("plugins").get<std::vector<std::string>>();
    started.skipped = reply.result.at("skipped");
    for (const nlohmann::json& skipped : started.skipped) {
        std::string plugin = skipped.at("plugin"), reason = skipped.at("reason");
        // A plug-in skipped for the same reason in several processes is reported once, under the
        // first process that said so. started.skipped still holds the full list for each process.
        if (!skippedSaid_.emplace(plugin, reason).second) continue;
        std::string finding = plugin + ".dylib loads nowhere: " + reason;
        log_.push_back({bundleIdentifier, 4, finding});
        findings_.push_back(bundleIdentifier + ": " + finding);
        warn(findings_.back());
    }
}

// The plug-ins of the built package, while the device has it, and the device's own.
std::vector<std::string> Device::trustedPlugins() const {
    std::vector<std::string> names;
    for (const ExtraPlugin& plugin : options_.extraPlugins)
        names.push_back(plugin.name);
    if (!builtByDefault_) return names;
    // Kept in a variable because at() may refer into the object toJson returned, which a loop
    // written directly over the call could outlive.
    nlohmann::json listed = packages_.toJson(true).at("packages");
    for (const nlohmann::json& package : listed) {
        if (package.at("package") != *builtByDefault_) continue;
        for (const std::string file : package.at("files")) {
            fs::path path(file);
            // Only a library directly in the plug-in folder counts: "Orlet.dylib" there gives the
            // name "Orlet", while one in a subfolder gives nothing.
            if (path.parent_path() == pluginFolder && path.extension() == ".dylib")
                names.push_back(path.stem().string());
        }
    }
    return names;
}

// The built package's files of its settings pane, while the device has it.
std::vector<std::string> Device::trustedPaneFiles() const {
    // Gives whole device paths where trustedPlugins gives bare names, to suit --only-code and
    // --only-load respectively.
    std::vector<std::string> files;
    if (!builtByDefault_) return files;
    nlohmann::json listed = packages_.toJson(true).at("packages");
    for (const nlohmann::json& package : listed)
        if (package.at("package") == *builtByDefault_)
            for (const std::string file : package.at("files"))
                if (file.starts_with("/Library/PreferenceBundles/")) files.push_back(file);
    return files;
}

// The sender is recorded as "script", where a process's posting carries its bundle. It returns
// once every reaction due at this instant has run.
void Device::post(const platform::Posting& posting) {
    pending_.push_back({protocol::encodePosting(posting), "script"});
    settle();
}

void Device::wait(std::int64_t nanoseconds) {
    // The sum is capped at the largest time instead of overflowing. With now_ at 5, a wait of the
    // largest value would pass the end by 5, so the target becomes the largest value itself.
    std::int64_t target = nanoseconds > std::numeric_limits<std::int64_t>::max() - now_
                              ? std::numeric_limits<std::int64_t>::max()
                              : now_ + nanoseconds;
    // Checked before anything is delivered or the clock moves, so a refused wait changes nothing.
    checkRecordingLimits(target);
    settle();
    // Each turn looks for the earliest due time afresh, since the last stop may have set new ones.
    // With work due at 2 s and 5 s, a wait of 4 s from 0 stops at 2 s and then goes on to 4 s.
    // Work due exactly at the target still runs.
    while (true) {
        std::optional<std::int64_t> next;
        for (const Process& process : processes_)
            if (process.child->running() && process.nextDue)
                next = next ? std::min(*next, *process.nextDue) : *process.nextDue;
        if (recording_) {
            // The clock stops at the instant of each frame; the frame is taken as it leaves.
            std::int64_t frame = recording_->frames;
            // Frames due by now are taken by advanceTo, so the next stop is the first frame still
            // ahead. At 30 frames a second, just after a start at 0, frame 0 is skipped and the
            // stop is frame 1, at 33,333,333 ns.
            while (frameInstant(frame) <= now_)
                ++frame;
            next = next ? std::min(*next, frameInstant(frame)) : frameInstant(frame);
        }
        if (!next || *next > target) break;
        advanceTo(*next);
    }
    advanceTo(target);
}

void Device::advanceTo(std::int64_t instant) {
    if (instant > now_) {
        // Runs while now_ still holds the old instant, so a frame shows the screen after
        // everything at that instant has happened. takeFrame raises the count, which ends the
        // loop.
        while (recording_ && frameInstant(recording_->frames) <= now_)
            takeFrame();
        now_ = instant;
    }
    settle();
}

std::int64_t Device::frameInstant(std::int64_t frame) const {
    // Counted from the start and not added up frame by frame, so rounding does not build up: at 30
    // a second frame 1 is at 33,333,333 ns and frame 3 at exactly 100,000,000. Needs a recording
    // to be on.
    return recording_->start + frame * 1'000'000'000 / recording_->fps;
}

void Device::checkRecordingLimits(std::int64_t until) const {
    if (!recording_) return;
    std::int64_t length = until - recording_->start;
    if (length > longestRecording)
        throw DeviceRefusal("record: a recording lasts at most " +
                            std::to_string(longestRecording / 1'000'000'000) +
                            " s of virtual time, and this wait would take it to " +
                            shortSeconds(length) + ": stop it sooner (record stop)");
    // The frames of the instants before `until`.
    std::int64_t frames = (length * recording_->fps + 999'999'999) / 1'000'000'000;
    // The count rounds up, so even 1 ns holds frame 0. A length of 1.5 s at 30 a second gives 45
    // frames, 0 to 44, as frame 45 falls on the end itself. The length is limited first, which
    // keeps the product above from being formed with an unbounded one.
    if (frames > mostRecordedFrames)
        throw DeviceRefusal("record: a recording holds at most " +
                            std::to_string(mostRecordedFrames) +
                            " frames, and this wait would take it to " + std::to_string(frames) +
                            " at " + std::to_string(recording_->fps) +
                            " a second: stop it sooner, or record fewer a second (fps=N)");
}

nlohmann::json Device::screenLayers() {
    // Every other process's windows are in front of SpringBoard's, but an app's (Settings) are
    // under them.
    nlohmann::json above = nlohmann::json::array(), apps = nlohmann::json::array();
    // SpringBoard is left out because it receives these layers with each record-frame request. A
    // reply without "application" counts as being above SpringBoard.
    for (const ProcessInfo& process : processes())
        if (process.bundle != springBoard) {
            nlohmann::json shown = query(process.bundle, requests::Inspect{"screen"});
            nlohmann::json& into = shown.value("application", false) ? apps : above;
            for (nlohmann::json& window : shown.at("windows"))
                into.push_back(std::move(window));
        }
    nlohmann::json layers = {{"above", std::move(above)}};
    if (!apps.empty()) layers["apps"] = std::move(apps);
    return layers;
}

void Device::takeFrame() {
    Recording& recording = *recording_;
    // The frame's time in whole milliseconds, rounded to the nearest: at 30 a second, frame 1
    // gives 1015 / 30 = 33 and frame 2 gives 2015 / 30 = 67. The count goes up only after
    // SpringBoard has accepted the frame.
    std::int64_t at = (recording.frames * 1000 + recording.fps / 2) / recording.fps;
    nlohmann::json arguments = screenLayers();
    arguments["at"] = at;
    control(springBoard, "record-frame", arguments);
    ++recording.frames;
}

void Device::startRecording(const std::string& file, const std::string& hostPath, int fps) {
    if (recording_)
        throw DeviceRefusal("record: a recording to " + recording_->file +
                            " is on already (record stop ends it)");
    if (fps < 1) throw DeviceRefusal("record: fps must be at least 1");
    // Asked before recording_ is set, so a refusal by SpringBoard leaves no recording on here.
    control(springBoard, "record-start");
    recording_ = Recording{file, hostPath, fps, now_};
}

nlohmann::json Device::stopRecording() {
    if (!recording_) throw DeviceRefusal("record stop: no recording is on (record start FILE)");
    // A frame is taken as the clock leaves its instant, so a recording stopped at the instant it
    // began has none yet; this gives it one. A stop after exactly 1 s at 30 a second leaves frames
    // 0 to 29 and an end of 1000 ms.
    if (recording_->frames == 0) takeFrame();
    // recording_ is cleared before the steps that can fail, so after a failed stop a new recording
    // can be started.
    Recording recording = *std::exchange(recording_, std::nullopt);
    std::int64_t end = (recording.frames * 1000 + recording.fps / 2) / recording.fps;
    // The name is judged again: a link may have been placed there since the recording started.
    std::string hostPath = writableRegularFile(recording.hostPath, recording.file).string();
    nlohmann::json written =
        controlWritingFile(springBoard, "record-stop", {{"end", end}}, hostPath);
    return {{"file", recording.file},
            {"width", written.at("width")},
            {"height", written.at("height")},
            {"frames", written.at("frames")},
            {"seconds", static_cast<double>(end) / 1000.0}};
}

nlohmann::json Device::control(const std::string& bundleIdentifier, const std::string& name,
                               const nlohmann::json& arguments) {
    protocol::Reply reply =
        exchange(processFor(bundleIdentifier),
                 {{"op", protocol::opControl}, {"name", name}, {"arguments", arguments}}, true);
    // Settles before the refusal is raised, so what the process posted along with its refusal is
    // still delivered.
    settle();
    if (reply.refused) throw DeviceRefusal(reply.error);
    return reply.result;
}

nlohmann::json Device::controlWritingFile(const std::string& bundleIdentifier,
                                          const std::string& name, nlohmann::json arguments,
                                          const fs::path& destination) {
    fs::path scratch = root_.path() / scratchFolder;
    fs::create_directories(scratch);
    // Keeps the destination's extension: for "clip.gif" the process is told to write "output.gif".
    fs::path written = scratch / ("output" + destination.extension().string());
    arguments["path"] = written.string();
    // Deletes the scratch file on every way out, exceptions included. The form of remove that
    // takes an error code is used because a destructor must not throw.
    struct Remover {
        fs::path path;
        ~Remover() {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } remover{written};
    nlohmann::json answer = control(bundleIdentifier, name, arguments);
    std::ifstream input(written, std::ios::binary);
    if (!input) throw DeviceFailure(bundleIdentifier + " wrote no " + written.string());
    replaceRegularFile(destination, [&](std::FILE* file) -> std::string {
        char chunk[65536];
        // The last, shorter read reports failure but still holds bytes, so gcount is checked as
        // well; without that the end of the file would be lost. The returned text is the error,
        // empty when the copy worked.
        while (input.read(chunk, sizeof chunk) || input.gcount() > 0)
            if (std::fwrite(chunk, 1, static_cast<std::size_t>(input.gcount()), file) !=
                static_cast<std::size_t>(input.gcount()))
                return std::strerror(errno);
        return input.bad() ? std::string("cannot read ") + written.string() : std::string();
    });
    return answer;
}

void Device::touch(const requests::Touch& touch,
                   const std::optional<std::string>& bundleIdentifier) {
    std::vector<std::string> order =
        bundleIdentifier ? std::vector{*bundleIdentifier} : touchOrder(requests::landingOf(touch));
    // Asks the processes in turn until one takes the touch. Each but the last may pass it on; the
    // last has to answer, and its refusal becomes the caller's. A touch sent to a named bundle has
    // an order of one, so it cannot be passed on.
    for (std::size_t i = 0; i < order.size(); ++i) {
        bool last = i + 1 == order.size();
        protocol::Reply reply =
            exchange(processFor(order[i]), requests::encode({touch, !last}), true);
        // Goes to the next process without settling, so all of them are asked before any posting
        // from this touch is delivered.
        if (!reply.refused && requests::passedOn(reply.result)) continue;
        settle();
        if (reply.refused) throw DeviceRefusal(reply.error);
        return;
    }
}

// With A started before B, a touch at a point asks B, A, SpringBoard. A touch without a point asks
// SpringBoard, B, A and then SpringBoard again, this time as the one that must answer.
std::vector<std::string> Device::touchOrder(const requests::Target& landing) const {
    std::vector<std::string> order;
    if (!landing.point) order.push_back(springBoard);
    for (auto process = processes_.rbegin(); process != processes_.rend(); ++process)
        if (process->child->running() && process->child->bundleIdentifier() != springBoard)
            order.push_back(process->child->bundleIdentifier());
    // Leaves out the second SpringBoard only when it is already the sole entry. A point with one
    // other process also makes a list of one, hence the check of landing.point.
    if (order.size() != 1 || landing.point) order.push_back(springBoard);
    return order;
}

// Does not settle: anything the reply posts waits in the queues for the next call that does.
nlohmann::json Device::query(const std::string& bundleIdentifier, const requests::Query& query) {
    return exchange(processFor(bundleIdentifier), requests::encode(query)).result;
}

nlohmann::json Device::hit(const requests::Point& point) {
    std::ostringstream written;
    written << point.x << ',' << point.y;
    // The order is that of a touch at the same point. The first process that reports a hit ends
    // the search; if none does, the answer is a null hit.
    for (const std::string& bundle : touchOrder(requests::Target::at(point, written.str()))) {
        protocol::Reply reply =
            exchange(processFor(bundle), requests::encode(requests::HitQuery{point}), true);
        if (reply.refused) throw DeviceRefusal(reply.error);
        if (!reply.result.at("hit").is_null()) return reply.result;
    }
    return {{"hit", nullptr}};
}

// Brings the present instant to rest: deliver what is queued, run each process that is due, and
// start again while any ran. The round limit turns an endless exchange into a DeviceFailure,
// because the clock does not move here and time cannot end it.
void Device::settle() {
    for (int round = 0;; ++round) {
        if (round == settleRoundLimit)
            throw DeviceFailure("the processes never stop posting to each other at " +
                                secondsText(now_));
        deliverPending();
        bool ran = false;
        // Goes by index because deliverPending can start a process and append to processes_, which
        // would invalidate a loop's iterators. For the same reason `process` is not used after
        // that call.
        for (std::size_t i = 0; i < processes_.size(); ++i) {
            Process& process = processes_[i];
            if (!process.child->running() || !process.nextDue || *process.nextDue > now_) continue;
            exchange(process, {{"op", protocol::opRun}});
            deliverPending();
            ran = true;
        }
        if (!ran) return;
    }
}

void Device::deliverPending() {
    // Replies fill the same two queues, so this repeats until both are empty. Messages go first in
    // each turn, which means a process started by one is running when the turn's postings go out.
    while (!pending_.empty() || !pendingMessages_.empty()) {
        deliverMessages();
        std::vector<Pending> batch;
        // The swap leaves pending_ empty for what the replies add, so those postings form the next
        // batch.
        batch.swap(pending_);
        if (batch.empty()) continue;
        nlohmann::json postings = nlohmann::json::array();
        for (const Pending& item : batch) {
            platform::Posting posting = protocol::decodePosting(item.posting);
            notifications_.push_back(
                {posting.center, posting.name, item.from, protocol::valueToJson(posting.userInfo)});
            postings.push_back(item.posting);
        }
        // Every running process gets the whole batch, including the one that posted it. exchange
        // only queues what comes back and adds no process, so looping over the member is valid
        // here.
        for (Process& process : processes_)
            if (process.child->running())
                exchange(process, {{"op", protocol::opDeliver}, {"postings", postings}});
    }
}

// A message goes to its one process, which is started (its plug-ins injected) when it is not
// running, as the system launches a service on demand.
void Device::deliverMessages() {
    std::vector<nlohmann::json> batch;
    batch.swap(pendingMessages_);
    for (nlohmann::json& message : batch) {
        std::string to = message.at("to").get<std::string>();
        // The process manager is the device itself: it restarts SpringBoard when asked to.
        if (to == frameworks::kProcessManager) {
            if (message.at("name") == frameworks::kRelaunchMessage && running(springBoard))
                restartSpringBoard();
            if (message.at("name") == frameworks::kHomeMessage)
                for (Process& process : processes_)
                    if (process.child->running() &&
                        process.child->bundleIdentifier() != springBoard)
                        exchange(process, {{"op", protocol::opControl},
                                           {"name", "background"},
                                           {"arguments", nlohmann::json::object()}});
            // Messages to the process manager end here, so a name it does not know is dropped and
            // no process is started for it.
            continue;
        }
        // Calls startProcess and not launch, because launch settles and this already runs within
        // settle.
        if (!running(to)) startProcess(to);
        exchange(processFor(to), {{"op", protocol::opDeliver},
                                  {"messages", nlohmann::json::array({std::move(message)})}});
    }
}

// Collects everything from the reply before judging it, so the log lines of a failing request are
// kept. A refusal comes back as a normal reply only when mayRefuse is set, and the caller must
// then check reply.refused.
protocol::Reply Device::exchange(Process& process, nlohmann::json request, bool mayRefuse) {
    request["now"] = now_;
    protocol::Reply reply = process.child->request(request);
    const std::string& bundle = process.child->bundleIdentifier();
    for (platform::LogLine& line : reply.log) {
        // The Settings app says once of each pane whose code did not load: a finding.
        if (line.level == 4 && line.text.starts_with(paneProblemPrefix)) {
            findings_.push_back(bundle + ": " + line.text.substr(paneProblemPrefix.size()));
            warn(findings_.back());
        }
        log_.push_back({bundle, line.level, std::move(line.text)});
    }
    for (nlohmann::json& posting : reply.postings)
        pending_.push_back({std::move(posting), bundle});
    for (nlohmann::json& message : reply.messages) {
        message["from"] = bundle;
        pendingMessages_.push_back(std::move(message));
    }
    // Replaced by each reply, so a process with nothing more to do clears its due time, and settle
    // and wait pass it over.
    process.nextDue = reply.nextDue;
    if (!reply.ok && !(reply.refused && mayRefuse))
        throw DeviceFailure(bundle + ": " + reply.error);
    return reply;
}

// Ended processes keep their entries, so a bundle can occur several times; only the running one
// matches. Use the reference at once, since processes_ can grow when the device settles.
Device::Process& Device::processFor(std::string_view bundleIdentifier) {
    for (Process& process : processes_)
        if (process.child->running() && process.child->bundleIdentifier() == bundleIdentifier)
            return process;
    throw DeviceRefusal(std::string(bundleIdentifier) + " is not running");
}

bool Device::running(std::string_view bundleIdentifier) const {
    return std::any_of(processes_.begin(), processes_.end(), [&](const Process& process) {
        return process.child->running() && process.child->bundleIdentifier() == bundleIdentifier;
    });
}

// Copies the facts in order of start, so callers can loop over the result while processes start
// and end.
std::vector<ProcessInfo> Device::processes() const {
    std::vector<ProcessInfo> infos;
    for (const Process& process : processes_)
        if (process.child->running())
            infos.push_back({process.child->bundleIdentifier(), process.child->pid(),
                             process.plugins, process.skipped});
    return infos;
}

void Device::shutDown() {
    if (shutDown_) return;
    // Set before the first stop, so the processes are not gone through again after a throw.
    shutDown_ = true;
    std::string failures;
    // Stops the newest first and gathers the failures, so one process that ends badly does not
    // keep the others from being stopped. One that has already been reaped gives an empty text and
    // is not reported again.
    for (auto process = processes_.rbegin(); process != processes_.rend(); ++process) {
        std::string how = process->child->stop();
        if (how.empty()) continue;
        if (!failures.empty()) failures += "; ";
        failures += process->child->bundleIdentifier() + " (pid " +
                    std::to_string(process->child->pid()) + ") " + how + " at shut-down";
    }
    if (!failures.empty()) throw DeviceFailure(failures);
}

} // namespace sim
