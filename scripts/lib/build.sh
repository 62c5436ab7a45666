# Building some targets of Orlet, as scripts/build builds them all: the same setup and the same
# configuration of the build folder (BUILD_DIR, BUILD_TYPE, ORLET_SANITIZE, ORLET_BENCH,
# ORLET_UNITY, ORLET_DEBUG_INFO, ORLET_JOBS). Sourced from the top of the source tree, never run.

# Sets up the machine, configures the build folder and builds the targets named.
build_targets() {
  ./scripts/setup
  local build_dir=${BUILD_DIR:-build}
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DORLET_SANITIZE=${ORLET_SANITIZE:-OFF} -DORLET_BENCH=${ORLET_BENCH:-ON} \
    -DORLET_UNITY=${ORLET_UNITY:-ON} -DORLET_DEBUG_INFO=${ORLET_DEBUG_INFO:-lines} >/dev/null
  ninja -C "$build_dir" ${ORLET_JOBS:+-j "$ORLET_JOBS"} "$@" >&2
}
