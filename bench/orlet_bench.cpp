// Orlet's own code in this process, on a device folder: the gauge sampling and one reading, and
// building and laying out the alert window.

#include "bench/bench_device.h"
#include "platform/foundation/value.h"
#include "platform/uikit/UIWindow.h"
#include "springboard/OrletAlert.h"
#include "springboard/gauge.h"
#include "springboard/snapshot.h"
#include "springboard/state.h"

#include <benchmark/benchmark.h>

namespace {

// Booting happens once, before the loop, so a pass times only the sampling. The sample's result is
// read back from the shared orlet::state, not from a return value.
void GaugeSampling(benchmark::State& state) {
    bench::BenchDevice device;
    device.boot();
    for (auto _ : state) {
        sampleBatteryGauge();
        benchmark::DoNotOptimize(orlet::state.snapshot.cycleCount);
    }
}
// Wall-clock time, because the default CPU time of the main thread would leave out any time it
// spends waiting.
BENCHMARK(GaugeSampling)->Unit(benchmark::kMillisecond)->UseRealTime();

// The seven properties one after another, as a reader without the side-by-side start would.
void GaugeSamplingOneAtATime(benchmark::State& state) {
    bench::BenchDevice device;
    device.boot();
    // One pass makes seven readings, so its time compares directly with one pass of GaugeSampling,
    // not with one of GetValueForKey.
    const char* const properties[] = {"FullyCharged",        "AppleRawCurrentCapacity",
                                      "AppleRawMaxCapacity", "InstantAmperage",
                                      "DesignCapacity",      "Temperature",
                                      "CycleCount"};
    for (auto _ : state)
        for (const char* property : properties)
            benchmark::DoNotOptimize(getValue_forKey(property));
}
BENCHMARK(GaugeSamplingOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost of a single reading, the unit against which the two sampling figures can be judged.
void GetValueForKey(benchmark::State& state) {
    bench::BenchDevice device;
    device.boot();
    for (auto _ : state)
        benchmark::DoNotOptimize(getValue_forKey("CycleCount"));
}
BENCHMARK(GetValueForKey)->Unit(benchmark::kMillisecond)->UseRealTime();

// The texts are already formatted, and the wear level agrees with the capacities: 620 of 810 mAh
// is about 76.5%, which leaves 23% lost.
foundation::Value alertRecordOf(int appsPerRow) {
    return foundation::Value(foundation::Dictionary{
        {"alertTitle", "Low Battery"},
        {"alertMessage", "20% of battery remaining"},
        {"isCharging", false},
        {"currentCapacity", "Current Capacity: 523 mAh"},
        {"maxCapacity", "Max Capacity: 620 mAh"},
        {"designCapacity", "Design Capacity: 810 mAh"},
        {"temprature", "Temperature: 9.4\u00B0C"},
        {"cycleCount", "Cycles: 321"},
        {"wearLevel", "Wear Level: 23%"},
        {"darkMode", false},
        {"appsPerRow", appsPerRow},
    });
}

// Arguments: the number of toggles on the strip.
void AlertBuildAndLayout(benchmark::State& state) {
    bench::BenchDevice device;
    std::vector<std::string> identifiers =
        bench::switchIdentifiers(static_cast<int>(state.range(0)));
    // Written before the boot, so the list is in place when the device starts.
    device.writePreferences(
        {{"EnabledIdentifiers", foundation::Array(identifiers.begin(), identifiers.end())}});
    device.boot("9.3.5");
    OrletAlert::registerClass();
    // The record is boxed once and shared by all passes. At five toggles a row, 5, 50 and 500
    // toggles fill 1, 10 and 100 rows.
    objc::Id record = foundation::box(alertRecordOf(5));
    for (auto _ : state) {
        // The handle goes out of scope at the end of each pass, so letting go of it is timed too.
        OrletAlert alert = objc::alloc<OrletAlert>().initWithData(record, 1);
        UIWindow::layoutAllWindows();
        benchmark::DoNotOptimize(alert);
    }
}
BENCHMARK(AlertBuildAndLayout)->Arg(5)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
