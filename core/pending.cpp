// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"

std::atomic<int> g_bSlogOn{0};
std::atomic<int> g_bSlogRead{1};
std::atomic<int> g_bSlogCalled{1};

void SlogME(const char*, int, const char*, ...) {}
void SlogIni(const char*) {}
int SlogMD5(const char*) { return 1; }
void OutLogIni(const char*) {}
void OutLogLog(const char*, const char*, ...) {}
