// The kit's GDI entry points, loaded by name from gdi32.dll while the program starts, before main.
// A build that defines DRAWKIT_GDI_ALSO_REQUIRE (a string) asks for that entry point too; the
// tests use it to show what happens when one is missing.
#include <cstdlib>
#include <string>

#include "core/report.h"
#include "windows/gdi.h"
#include "windows/text.h"

namespace drawkit {
namespace gdi {

#define DRAWKIT_GDI_DEFINE(name) decltype(&::name) name = nullptr;
DRAWKIT_GDI_ENTRIES(DRAWKIT_GDI_DEFINE)
#undef DRAWKIT_GDI_DEFINE

namespace {

constexpr wchar_t kLibrary[] = L"gdi32.dll";

// The program cannot draw: says why on stderr and in a box, then ends as an abort does.
[[noreturn]] void cannotDraw(const std::wstring& text) {
    note(utf8FromUtf16(text));
    MessageBoxW(nullptr, text.c_str(), L"Фатальная ошибка", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    std::_Exit(3);
}

FARPROC need(HMODULE library, const char* name) {
    if (const FARPROC entry = GetProcAddress(library, name)) return entry;
    cannotDraw(std::wstring(L"В библиотеке ") + kLibrary + L" нет функции " + utf16FromUtf8(name) + L".");
}

template <class Entry>
void load(HMODULE library, Entry& entry, const char* name) {
    entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(need(library, name)));
}

struct Loader {
    Loader() {
        // From the system folder only, never from the program's or the current folder.
        const HMODULE library = LoadLibraryExW(kLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library)
            cannotDraw(std::wstring(L"Не удалось загрузить ") + kLibrary + L" (ошибка " +
                  std::to_wstring(GetLastError()) + L").");
#define DRAWKIT_GDI_LOAD(name) load(library, name, #name);
        DRAWKIT_GDI_ENTRIES(DRAWKIT_GDI_LOAD)
#undef DRAWKIT_GDI_LOAD
#ifdef DRAWKIT_GDI_ALSO_REQUIRE
        need(library, DRAWKIT_GDI_ALSO_REQUIRE);
#endif
    }
};

// Nothing draws before main: the kit makes its canvas and font when the window opens.
const Loader loader;

}  // namespace
}  // namespace gdi
}  // namespace drawkit
