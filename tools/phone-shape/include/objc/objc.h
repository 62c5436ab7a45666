#pragma once

// The phone's C types of the object runtime, as <objc/objc.h> gives them on a 64-bit device
// (BOOL is C's bool there).

extern "C" {

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;
typedef void (*IMP)(void);
typedef bool BOOL;

const char* sel_getName(SEL sel);
SEL sel_registerName(const char* name);
}

#define YES true
#define NO false
#define nil nullptr
