// Holds the system's text-shaping cache of each font a window tree uses, for tests that run UI
// threads at once.
//
// Wine (8.0) keeps one shaping cache per font for the whole process, made when a thread first shapes
// text in that font (an edit control does at every change of its text) and freed with the last
// user. When two threads make the first cache of one font at the same moment, the loser unlinks the
// winner's cache from the list and frees its own, still linked: the next thread that looks a font up
// reads freed memory and the process dies (a read at address 0xC). Windows has no such fault. So a
// test that starts UI threads holds, on its own thread, the caches of the fonts they will shape
// with; those threads then only find caches, and never make one.
#pragma once

#include <windows.h>
#include <usp10.h>

#include <vector>

class TShapingCaches {
public:
  // The fonts of Root and of every window below it, and the system font (what an edit control
  // shapes with before it is given a font). Root may go at once: a cache keeps its font's description.
  explicit TShapingCaches(HWND Root) {
    std::vector<HFONT> Fonts{static_cast<HFONT>(GetStockObject(SYSTEM_FONT))};
    AddFontOf(Root, reinterpret_cast<LPARAM>(&Fonts));
    EnumChildWindows(Root, &AddFontOf, reinterpret_cast<LPARAM>(&Fonts));
    HDC Dc = CreateCompatibleDC(nullptr);
    HGDIOBJ Was = GetCurrentObject(Dc, OBJ_FONT);
    for (HFONT Font : Fonts) {
      SelectObject(Dc, Font);
      SCRIPT_CACHE Cache = nullptr;
      long Height = 0;
      if (SUCCEEDED(ScriptCacheGetHeight(Dc, &Cache, &Height))) Caches_.push_back(Cache);
    }
    SelectObject(Dc, Was);
    DeleteDC(Dc);
  }
  ~TShapingCaches() {
    for (SCRIPT_CACHE& Cache : Caches_) ScriptFreeCache(&Cache);
  }
  TShapingCaches(const TShapingCaches&) = delete;
  TShapingCaches& operator=(const TShapingCaches&) = delete;

  size_t Count() const { return Caches_.size(); }

private:
  static BOOL CALLBACK AddFontOf(HWND Wnd, LPARAM Fonts) {
    if (auto Font = reinterpret_cast<HFONT>(SendMessageA(Wnd, WM_GETFONT, 0, 0)))
      reinterpret_cast<std::vector<HFONT>*>(Fonts)->push_back(Font);
    return TRUE;
  }

  std::vector<SCRIPT_CACHE> Caches_;
};
