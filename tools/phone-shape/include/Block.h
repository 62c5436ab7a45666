#pragma once

// The phone's blocks runtime (<Block.h>): a block is an object laid out as the blocks ABI says,
// copied to the heap and released by these.

extern "C" {

void* _Block_copy(const void* block);
void _Block_release(const void* block);

extern void* _NSConcreteGlobalBlock[32];
extern void* _NSConcreteStackBlock[32];
}
