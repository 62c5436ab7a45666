// The gauge reader against the device's registry tool and the host's grep and sed, and the two
// samplings of the battery snapshot.

#include "platform/control/service_controls.h"
#include "platform/frameworks/services/battery.h"
#include "platform/runtime/objc.h"
#include "springboard/gauge.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"
#include "testing/battery_device.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <unistd.h>

using foundation::Value;

namespace {

platform::Profile iOS10() {
    platform::Profile profile;
    profile.systemVersion = "10.3.1";
    profile.machine = "iPhone9,1";
    return profile;
}

struct GaugeCase {
    const char* key;
    Value text;
    std::int32_t number;
    bool flag;
};

TEST(GaugeReader, ReadsTopLevelPropertiesOfTheRealRegistry) {
    BatteryDevice device;
    device.boot(iOS10());
    const GaugeCase cases[] = {
        {"CycleCount", Value("321\n"), 321, true},
        {"FullyCharged", Value("No\n"), 0, false},
        {"AppleRawMaxCapacity", Value("620\n"), 620, true},
        // "MaxCapacity" is also the tail of "AppleRawMaxCapacity": only the quoted name matches.
        {"MaxCapacity", Value("100\n"), 100, true},
        // The registry prints -300 mA unsigned; the 32-bit reading clamps it.
        {"InstantAmperage", Value("18446744073709551316\n"), 2147483647, true},
        // Printed only inside "BatteryData", with no spaces around "=".
        {"StateOfCharge", Value(""), 0, false},
        {"NoSuchProperty", Value(""), 0, false},
    };
    for (const GaugeCase& c : cases) {
        SCOPED_TRACE(c.key);
        Value text = getValue_forKey(c.key);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.intValue(), c.number);
        EXPECT_EQ(text.boolValue(), c.flag);
    }
}

TEST(GaugeReader, KeepsEveryMatchAndConversionsReadTheFirst) {
    BatteryDevice device;
    device.replaceRegistry("printf '    {\\n      \"CycleCount\" = 5\\n    }\\n"
                           "    {\\n      \"CycleCount\" = 7\\n    }\\n'\n");
    device.boot(iOS10());
    Value text = getValue_forKey("CycleCount");
    EXPECT_EQ(text, Value("5\n7\n"));
    EXPECT_EQ(text.intValue(), 5);
}

TEST(GaugeReader, AnswersNoneForOutputThatIsNotUtf8) {
    BatteryDevice device;
    device.replaceRegistry("printf '      \"Serial\" = \\377\\376\\n'\n");
    device.boot(iOS10());
    Value text = getValue_forKey("Serial");
    EXPECT_TRUE(text.isNone());
    EXPECT_EQ(text.intValue(), 0);
    EXPECT_FALSE(text.boolValue());
}

TEST(GaugeReader, RaisesWhenTheRegistryToolIsMissing) {
    BatteryDevice device;
    device.removeRegistry();
    device.boot(iOS10());
    EXPECT_THROW(getValue_forKey("CycleCount"), objc::NSException);
}

// Every process whose parent is this one, zombies included.
int childProcesses() {
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid …; the name may hold spaces, so read after its last ')'.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state;
        int parent;
        if (fields >> state >> parent && parent == getpid()) ++count;
    }
    closedir(proc);
    return count;
}

TEST(GaugeReader, LeavesNoProgramBehind) {
    BatteryDevice device;
    device.boot(iOS10());
    for (int call = 0; call < 10; ++call)
        getValue_forKey("CycleCount");
    // Without reaping, thirty exited programs would remain; at most the last call's may still be
    // on their way out.
    EXPECT_LE(childProcesses(), 3);
}

const BatterySnapshot& sampled = orlet::state.snapshot;

void resetSnapshot(std::int64_t figure, bool flag) {
    orlet::state.snapshot = {flag, figure, figure, figure, figure, figure, figure};
}

TEST(BatterySnapshot, SamplesTheGaugeFromTen) {
    BatteryDevice device;
    frameworks::BatteryState battery = exampleBattery();
    battery.fullyCharged = true;
    battery.amperage = 1200;
    device.setBattery(battery);
    device.boot(iOS10());
    resetSnapshot(-1, false);
    sampleBatteryGauge();
    EXPECT_TRUE(sampled.fullyCharged);
    EXPECT_EQ(sampled.currentCapacity, 523);
    EXPECT_EQ(sampled.maxCapacity, 620);
    EXPECT_EQ(sampled.instantAmperage, 1200);
    EXPECT_EQ(sampled.designCapacity, 810);
    EXPECT_EQ(sampled.temperature, 945);
    EXPECT_EQ(sampled.cycleCount, 321);
}

TEST(BatterySnapshot, SamplesTheStatusDictionaryBelowTen) {
    BatteryDevice device;
    device.boot();
    resetSnapshot(-1, true);
    sampleBatteryStatus(Value(frameworks::BatteryControl::status()));
    EXPECT_FALSE(sampled.fullyCharged);
    EXPECT_EQ(sampled.currentCapacity, 523);
    EXPECT_EQ(sampled.maxCapacity, 620);
    // A number in the dictionary, not the registry's unsigned text: the sign survives.
    EXPECT_EQ(sampled.instantAmperage, -300);
    EXPECT_EQ(sampled.designCapacity, 810);
    EXPECT_EQ(sampled.temperature, 945);
    EXPECT_EQ(sampled.cycleCount, 321);
}

TEST(BatterySnapshot, StoresZeroForWhatTheStatusLacks) {
    resetSnapshot(-1, true);
    foundation::Dictionary status{{"AppleRawCurrentCapacity", Value(900)},
                                  {"Temperature", Value("2750")}};
    sampleBatteryStatus(Value(status));
    EXPECT_FALSE(sampled.fullyCharged);
    EXPECT_EQ(sampled.currentCapacity, 900);
    EXPECT_EQ(sampled.temperature, 2750);
    EXPECT_EQ(sampled.cycleCount, 0);
    EXPECT_EQ(sampled.designCapacity, 0);
}

TEST(BatterySnapshot, WidensNegativeFiguresBySignExtension) {
    resetSnapshot(0, false);
    sampleBatteryStatus(Value(foundation::Dictionary{{"InstantAmperage", Value(-2147483648LL)},
                                                     {"Temperature", Value(-5)}}));
    EXPECT_EQ(sampled.instantAmperage, -2147483648LL);
    EXPECT_EQ(sampled.temperature, -5);
}

// The figures in the order they are sampled, flags as 0 and 1.
std::vector<std::int64_t> snapshotFigures() {
    return {sampled.fullyCharged,    sampled.currentCapacity, sampled.maxCapacity,
            sampled.instantAmperage, sampled.designCapacity,  sampled.temperature,
            sampled.cycleCount};
}

const char* const gaugeProperties[] = {"FullyCharged",        "AppleRawCurrentCapacity",
                                       "AppleRawMaxCapacity", "InstantAmperage",
                                       "DesignCapacity",      "Temperature",
                                       "CycleCount"};

// The reader of one property at a time: each property read to its end and stored before the next
// is started; a launch that raises ends it. Answers the figures it leaves, starting from `figures`.
std::vector<std::int64_t> sampledOneAtATime(std::vector<std::int64_t> figures,
                                            const GaugeStarter& start) {
    try {
        for (std::size_t i = 0; i < std::size(gaugeProperties); ++i) {
            GaugeReading reading = start(gaugeProperties[i]);
            Value value = finishGaugeReading(reading);
            figures[i] = i == 0 ? value.boolValue() : value.intValue();
        }
    } catch (const objc::NSException&) {
    }
    return figures;
}

// Starts readings as startGaugeReading does, with one program of the device missing from the
// reading of property `from` on. That reading waits until every reading before it has started, so
// none of those finds the program missing, in whatever order the launchers take them; the readings
// after it may find it there or not. The program is back when the launcher goes.
class LauncherWithMissingProgram {
public:
    LauncherWithMissingProgram(const std::filesystem::path& root, const char* program,
                               std::size_t from)
        : program_(root / program), away_(program_.string() + ".away"), from_(from) {}
    ~LauncherWithMissingProgram() {
        if (std::filesystem::exists(away_)) std::filesystem::rename(away_, program_);
    }

    GaugeReading operator()(const std::string& key) {
        std::size_t reading = static_cast<std::size_t>(
            std::find(std::begin(gaugeProperties), std::end(gaugeProperties), key) -
            std::begin(gaugeProperties));
        if (reading == from_) {
            std::unique_lock lock(mutex_);
            if (!started_.wait_for(lock, std::chrono::seconds(20),
                                   [this] { return startedBefore_ == from_; }))
                ADD_FAILURE() << "the readings before " << key << " never started";
            std::filesystem::rename(program_, away_);
        }
        if (reading >= from_) return startGaugeReading(key);
        GaugeReading started = startGaugeReading(key);
        std::lock_guard lock(mutex_);
        ++startedBefore_;
        started_.notify_all();
        return started;
    }

private:
    std::filesystem::path program_, away_;
    std::size_t from_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::size_t startedBefore_ = 0;
};

// The side-by-side sampling leaves the snapshot the one-at-a-time reader leaves, whether every
// launch succeeds or one program is missing from one reading on: then the figures before it are
// new, the one it was for and those after it old, and the exception reaches the caller.
TEST(BatterySnapshot, SamplingAtOnceStoresWhatReadingOneAtATimeStores) {
    struct Failure {
        const char* what;
        std::size_t atReading; // past the last reading: none fails
        const char* program;   // the device path that is missing from then on
    };
    const Failure failures[] = {
        {"every launch succeeds", 7, ""},
        {"no registry from the first reading", 0, "usr/sbin/ioreg"},
        {"no grep from the fourth", 3, "bin/grep"},
        {"no sed from the last", 6, "bin/sed"},
    };
    const char* oddRegistry = "printf '      \"CycleCount\" = 5\\n      \"CycleCount\" = 7\\n"
                              "      \"Temperature\" = \\377\\n      \"FullyCharged\" = Yes\\n'\n";
    for (bool odd : {false, true}) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(odd ? "odd registry, " : "real registry, ") + failure.what);
            BatteryDevice device;
            frameworks::BatteryState battery = exampleBattery();
            battery.fullyCharged = true;
            battery.amperage = 1200;
            device.setBattery(battery);
            if (odd) device.replaceRegistry(oddRegistry);
            device.boot(iOS10());
            bool fails = failure.atReading < std::size(gaugeProperties);
            const std::vector<std::int64_t> old = {1, -1, -1, -1, -1, -1, -1};
            std::vector<std::int64_t> expected;
            {
                LauncherWithMissingProgram launcher(device.root(), failure.program,
                                                    failure.atReading);
                expected = sampledOneAtATime(old, std::ref(launcher));
            }
            resetSnapshot(-1, true);
            LauncherWithMissingProgram launcher(device.root(), failure.program, failure.atReading);
            if (fails)
                EXPECT_THROW(sampleBatteryGauge(std::ref(launcher)), objc::NSException);
            else
                sampleBatteryGauge(std::ref(launcher));
            EXPECT_EQ(snapshotFigures(), expected);
            for (std::size_t i = failure.atReading; i < old.size(); ++i)
                EXPECT_EQ(expected[i], old[i]) << gaugeProperties[i];
        }
    }
}

TEST(BatterySnapshot, SamplingLeavesNoProgramBehind) {
    BatteryDevice device;
    device.boot(iOS10());
    for (int call = 0; call < 5; ++call)
        sampleBatteryGauge();
    // Without reaping, 105 exited programs would remain; at most the last sampling's may still be
    // on their way out.
    EXPECT_LE(childProcesses(), 21);
}

} // namespace
