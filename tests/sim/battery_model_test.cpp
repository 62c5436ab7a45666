// The device's battery model and its registry tool: realistic defaults, the `battery` command, the
// host's battery read from a power-supply folder, and the tool run by hand in a device.

#include "sim/device/battery_model.h"
#include "sim/device/device_refusal.h"
#include "sim/errors.h"
#include "sim/script/setup_commands.h"
#include "testing/battery_device.h"
#include "tools/ioreg/registry_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

using frameworks::BatteryState;
using sim::BatteryModel;

namespace fs = std::filesystem;

namespace {

// A `battery` line's words, read by the script and applied to the model.
void change(BatteryModel& model, const std::vector<std::string>& words) {
    // The whole line becomes one change before the model sees any of it, so a word that cannot be
    // read leaves nothing half applied.
    model.change(sim::batteryChangeOf(words));
}

TEST(BatteryModel, StartsFullAndIdleWithTheModelsCapacity) {
    // A model the table does not know, here iPhone99,9, gets the same 1810 as iPhone7,2.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"iPhone6,2", 1560}, {"iPhone7,2", 1810}, {"iPhone9,1", 1960},  {"iPod7,1", 1043},
        {"iPad5,3", 7340},   {"iPad6,7", 7340},   {"iPhone99,9", 1810},
    };
    for (const auto& [machine, design] : cases) {
        SCOPED_TRACE(machine);
        BatteryState state = BatteryModel::forMachine(machine).state();
        EXPECT_EQ(state.designCapacity, design);
        EXPECT_EQ(state.level, 100);
        EXPECT_EQ(state.currentCapacity, state.maxCapacity);
        // A slightly worn battery: for a design of 1810 the full charge must lie above 1629 and
        // below 1810.
        EXPECT_GT(state.maxCapacity, design * 9 / 10);
        EXPECT_LT(state.maxCapacity, design);
        EXPECT_FALSE(state.charging);
        EXPECT_LT(state.amperage, 0);
        // Hundredths of a degree Celsius, so warmer than 20 °C.
        EXPECT_GT(state.temperature, 2000);
    }
}

TEST(BatteryModel, ChangesOnlyTheFiguresNamed) {
    BatteryModel model = BatteryModel::forMachine("iPhone7,2");
    BatteryState before = model.state();
    change(model, {"level=15", "charging=yes", "full=no", "current=271", "max=1700", "design=1810",
                   "amperage=-1200", "temperature=-450", "cycles=999"});
    // Starting from the old state also checks fields no word names, such as the voltage.
    // `fullyCharged` is not set below because a new model already has it false.
    BatteryState expected = before;
    expected.level = 15;
    expected.charging = true;
    expected.currentCapacity = 271;
    expected.maxCapacity = 1700;
    expected.designCapacity = 1810;
    expected.amperage = -1200;
    expected.temperature = -450;
    expected.cycles = 999;
    EXPECT_EQ(model.state(), expected);
    change(model, {"full=yes", "charging=no"});
    EXPECT_TRUE(model.state().fullyCharged);
    EXPECT_FALSE(model.state().charging);
}

TEST(BatteryModel, AFigureGivenAloneMovesWhatFollowsFromIt) {
    struct Case {
        std::vector<std::string> words;
        // A lone level sets the current from the full charge: 1719 × 20 / 100 = 343.8, rounded to
        // 344. A lone current sets the level: 5000 stops it at 100 while the current itself is
        // kept. With both given, neither is derived.
        std::int32_t level;
        // `charging` brings its own amperage, 1000 in and −300 out, unless the line names one.
        // Where the key comes twice, the last one counts.
        std::int64_t current, amperage;
    };
    // iPhone7,2: 1719 mAh when full, drawing 300 mA.
    const Case cases[] = {
        {{"level=20"}, 20, 344, -300},
        {{"level=0"}, 0, 0, -300},
        {{"level=100"}, 100, 1719, -300},
        {{"current=860"}, 50, 860, -300},
        {{"current=5000"}, 100, 5000, -300},
        {{"level=20", "current=1000"}, 20, 1000, -300},
        {{"charging=yes"}, 100, 1719, 1000},
        {{"charging=yes", "amperage=-50"}, 100, 1719, -50},
        {{"charging=yes", "charging=no"}, 100, 1719, -300},
    };
    for (const Case& c : cases) {
        BatteryModel model = BatteryModel::forMachine("iPhone7,2");
        change(model, c.words);
        SCOPED_TRACE(c.words[0]);
        EXPECT_EQ(model.state().level, c.level);
        EXPECT_EQ(model.state().currentCapacity, c.current);
        EXPECT_EQ(model.state().amperage, c.amperage);
    }
    // Two lines this time, not one: the second has to undo a current that the first derived.
    BatteryModel charged = BatteryModel::forMachine("iPhone7,2");
    change(charged, {"charging=yes"});
    change(charged, {"charging=no"});
    EXPECT_EQ(charged.state().amperage, -300) << "unplugged, the current flows out again";
}

TEST(BatteryModel, RefusesWordsItCannotTakeAndKeepsTheBattery) {
    // The first line has a good word ahead of an unknown key, and not even the good one may take
    // effect. Numbers must be digits to their last character, which rules out 1e3 and 12mAh;
    // 2147483648 is one past the largest signed 32-bit value.
    const std::vector<std::string> bad[] = {
        {"level=15", "voltage=3"},
        {"level"},
        {"level=ten"},
        {"charging=maybe"},
        {"full=YES"},
        {"charging=1"},
        {"level=2147483648"},
        {"cycles=1e3"},
        {"current="},
        {"max=12mAh"},
    };
    for (const auto& words : bad) {
        BatteryModel model = BatteryModel::forMachine("iPhone7,2");
        EXPECT_THROW(change(model, words), sim::ScriptError) << words[0];
        EXPECT_EQ(model.state(), BatteryModel::forMachine("iPhone7,2").state()) << words[0];
    }
}

// Each figure takes what a gauge can report, its ends included; past them the line is bad and
// its message names the range.
TEST(BatteryModel, TakesTheFiguresAGaugeCanReportAndNoOthers) {
    struct Case {
        const char* key;
        std::int64_t least, most;
    };
    // Capacities and cycles span an unsigned 16-bit number, amperage and temperature a signed one;
    // the level is a percentage.
    const Case cases[] = {
        {"level", 0, 100},    {"current", 0, 65535},       {"max", 0, 65535},
        {"design", 0, 65535}, {"amperage", -32768, 32767}, {"temperature", -32768, 32767},
        {"cycles", 0, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string key = c.key;
        for (std::int64_t end : {c.least, c.most}) {
            BatteryModel model = BatteryModel::forMachine("iPhone7,2");
            EXPECT_NO_THROW(change(model, {key + "=" + std::to_string(end)})) << end;
        }
        std::string range = "from " + std::to_string(c.least) + " to " + std::to_string(c.most);
        for (std::int64_t past : {c.least - 1, c.most + 1}) {
            BatteryModel model = BatteryModel::forMachine("iPhone7,2");
            // Caught by hand, not with EXPECT_THROW, because the text of the message is checked as
            // well.
            try {
                change(model, {key + "=" + std::to_string(past)});
                ADD_FAILURE() << past << " was taken";
            } catch (const sim::ScriptError& error) {
                EXPECT_NE(std::string(error.what()).find(range), std::string::npos) << error.what();
            }
            EXPECT_EQ(model.state(), BatteryModel::forMachine("iPhone7,2").state()) << past;
        }
    }
}

TEST(BatteryModel, ReadsAHostBatteryOfChargeFigures) {
    ScratchFolder supplies{"supply-charge"};
    // The battery is found by its `type`: the mains supply sits in the same folder and must be
    // passed over.
    writeSupply(supplies / "AC", {{"type", "Mains"}, {"online", "1"}});
    // The kernel reports millionths of an ampere-hour, ampere and volt, and tenths of a degree.
    // Here 2940000 becomes 2940 mAh, and 312 becomes 3120 hundredths.
    writeSupply(supplies / "BAT0", {{"type", "Battery"},
                                    {"present", "1"},
                                    {"status", "Charging"},
                                    {"capacity", "64"},
                                    {"charge_now", "2940000"},
                                    {"charge_full", "4600000"},
                                    {"charge_full_design", "5200000"},
                                    {"current_now", "1520000"},
                                    {"voltage_now", "12130000"},
                                    {"cycle_count", "187"},
                                    {"temp", "312"}});
    BatteryState state = BatteryModel::fromPowerSupply(supplies.path()).state();
    EXPECT_EQ(state.level, 64);
    EXPECT_TRUE(state.charging);
    EXPECT_FALSE(state.fullyCharged);
    EXPECT_EQ(state.currentCapacity, 2940);
    EXPECT_EQ(state.maxCapacity, 4600);
    EXPECT_EQ(state.designCapacity, 5200);
    EXPECT_EQ(state.amperage, 1520);
    EXPECT_EQ(state.voltage, 12130);
    EXPECT_EQ(state.cycles, 187);
    EXPECT_EQ(state.temperature, 3120);
}

TEST(BatteryModel, ReadsAHostBatteryOfEnergyFigures) {
    ScratchFolder supplies{"supply-energy"};
    writeSupply(supplies / "ADP1", {{"type", "Mains"}, {"online", "0"}});
    // Without a `present` file the battery still counts, and without `cycle_count` it has zero
    // cycles. Both voltages are equal, so the quotients are the same whichever divides.
    writeSupply(supplies / "BAT1", {{"type", "Battery"},
                                    {"status", "Discharging"},
                                    {"energy_now", "22800000"},
                                    {"energy_full", "45600000"},
                                    {"energy_full_design", "57000000"},
                                    {"power_now", "7600000"},
                                    {"voltage_min_design", "7600000"},
                                    {"voltage_now", "7600000"}});
    BatteryState state = BatteryModel::fromPowerSupply(supplies.path()).state();
    EXPECT_FALSE(state.charging);
    EXPECT_EQ(state.currentCapacity, 3000); // 22.8 Wh at 7.6 V
    EXPECT_EQ(state.maxCapacity, 6000);
    EXPECT_EQ(state.designCapacity, 7500);
    EXPECT_EQ(state.amperage, -1000); // 7.6 W at 7.6 V, flowing out
    EXPECT_EQ(state.level, 50);       // no capacity file: from the figures
    EXPECT_EQ(state.cycles, 0);
}

// A driver's temperature far outside what a battery reports saturates instead of overflowing.
TEST(BatteryModel, SaturatesAHostTemperatureBeyondRange) {
    using Limits = std::numeric_limits<std::int64_t>;
    // Times ten, 922337203685477580 is 9223372036854775800 and still fits, seven below the limit.
    // −922337203685477581 would give −9223372036854775810, two past the other end, so it stops at
    // the limit.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"9223372036854775807", Limits::max()},
        {"-9223372036854775808", Limits::min()},
        {"922337203685477580", 9223372036854775800},
        {"-922337203685477581", Limits::min()},
    };
    ScratchFolder supplies{"supply-temperature"};
    for (const auto& [tenths, hundredths] : cases) {
        writeSupply(supplies / "BAT0", {{"type", "Battery"}, {"temp", tenths}});
        EXPECT_EQ(BatteryModel::fromPowerSupply(supplies.path()).state().temperature, hundredths)
            << tenths;
    }
}

TEST(BatteryModel, RefusesAFolderWithoutABattery) {
    ScratchFolder supplies{"supply-none"};
    writeSupply(supplies / "AC", {{"type", "Mains"}, {"online", "1"}});
    // An empty battery bay: the type alone does not make it a battery, as `present` is 0.
    writeSupply(supplies / "BAT0", {{"type", "Battery"}, {"present", "0"}});
    EXPECT_THROW(BatteryModel::fromPowerSupply(supplies.path()), sim::DeviceRefusal);
    // A folder that does not exist gives the same refusal, not a filesystem error.
    EXPECT_THROW(BatteryModel::fromPowerSupply(supplies / "missing"), sim::DeviceRefusal);
}

TEST(RegistryText, PrintsValuesAsTheRegistryDoes) {
    using foundation::Value;
    // Negative numbers come out as unsigned 64-bit ones: −300 is 2^64 − 300. Inside a dictionary
    // there are no spaces around = or after commas.
    const std::pair<Value, const char*> cases[] = {
        {Value(true), "Yes"},
        {Value(false), "No"},
        {Value(321), "321"},
        {Value(-300), "18446744073709551316"},
        {Value("batt"), "\"batt\""},
        {Value(foundation::Dictionary{{"CycleCount", Value(3)}, {"Description", Value("a b")}}),
         "{\"CycleCount\"=3,\"Description\"=\"a b\"}"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ioreg::registryValueText(value), text);
}

// Lays out a scratch folder as a device's root, with the tool linked in at usr/sbin/ioreg. The
// tests run it by that path; run by its own, it finds no battery.
class RegistryTool : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "usr/sbin");
        fs::create_symlink(ORLET_IOREG_PATH, root / "usr/sbin/ioreg");
        tool = (root / "usr/sbin/ioreg").string();
    }

    ScratchFolder root{"ioreg"};
    std::string tool;
};

TEST_F(RegistryTool, PrintsTheChargerEntryOfItsDevice) {
    BatteryModel model = BatteryModel::forMachine("iPhone7,2");
    // 700 of 1700 is 41 %, not 42, so the output shows that CurrentCapacity is the level and
    // AppleRawCurrentCapacity the charge. The negative amperage checks the unsigned form.
    change(model, {"level=42", "charging=yes", "current=700", "max=1700", "amperage=-300",
                   "temperature=945", "cycles=321"});
    model.writeInto(root.path());
    ProgramRun result = runProgram({tool, "-rd1", "-c", "AppleARMPMUCharger"});
    EXPECT_EQ(result.status, 0);
    // Fragments, looked for in any order. Six spaces after a line break tie a key to the entry's
    // own level; the unspaced one is the nested dictionary, which repeats two keys.
    const char* lines[] = {
        "+-o AppleARMPMUCharger  <class AppleARMPMUCharger, ",
        "    {\n",
        "\n      \"AppleRawCurrentCapacity\" = 700\n",
        "\n      \"AppleRawMaxCapacity\" = 1700\n",
        "\n      \"CurrentCapacity\" = 42\n",
        "\n      \"InstantAmperage\" = 18446744073709551316\n",
        "\n      \"Temperature\" = 945\n",
        "\n      \"CycleCount\" = 321\n",
        "\n      \"DesignCapacity\" = 1810\n",
        "\n      \"IsCharging\" = Yes\n",
        "\n      \"ExternalConnected\" = Yes\n",
        "\n      \"FullyCharged\" = No\n",
        "\"CycleCount\"=321,\"DesignCapacity\"=1810",
        "\n    }\n",
    };
    for (const char* line : lines)
        EXPECT_NE(result.out.find(line), std::string::npos) << line;
}

TEST_F(RegistryTool, RefusesOtherQueries) {
    // With a battery in place, status 2 must come from the arguments; a missing battery gives 1.
    BatteryModel::forMachine("iPhone7,2").writeInto(root.path());
    // The fourth query is the accepted one with its options written apart, and is refused all the
    // same: the arguments are matched as spelled.
    const std::vector<std::string> queries[] = {
        {},
        {"-l"},
        {"-rd1", "-c", "AppleSmartBattery"},
        {"-r", "-d1", "-c", "AppleARMPMUCharger"},
        {"-rd1", "-c", "AppleARMPMUCharger", "-w0"},
    };
    for (auto arguments : queries) {
        arguments.insert(arguments.begin(), tool);
        ProgramRun result = runProgram(arguments, true);
        EXPECT_EQ(result.status, 2) << arguments.size();
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(runProgram({tool, "--help"}).status, 0);
}

TEST_F(RegistryTool, FailsOutsideADeviceOrWithoutABattery) {
    // The query is a good one, so the 1 stands for the missing battery and not for bad arguments,
    // which give 2.
    EXPECT_EQ(runProgram({tool, "-rd1", "-c", "AppleARMPMUCharger"}, true).status,
              1); // no battery yet
    EXPECT_EQ(runProgram({ORLET_IOREG_PATH, "-rd1", "-c", "AppleARMPMUCharger"}, true).status, 1);
}

} // namespace
