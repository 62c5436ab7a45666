#include "springboard/state.h"

constinit orlet::State orlet::state;
