// The programs' GetAsyncKeyState where the system has none (drawkit.h declares it): the kit's.
#include "core/system.h"
#include "drawkit/drawkit.h"

short GetAsyncKeyState(int vk) { return drawkit_GetAsyncKeyState(vk); }
