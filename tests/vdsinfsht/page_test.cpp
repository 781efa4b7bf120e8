// The "Script Info" page as the shell meets it: VDSInfSht.dll loaded into this program, its page
// built through IShellExtInit and IShellPropSheetExt and shown in a modeless property sheet, with
// the stand-in compiler installed below a private product folder (App Paths: prefix_global).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/ShapingCaches.h"
#include "tests/vdsinfsht/PageHarness.h"
#include "tests/vdsinfsht/VdsTestSupport.h"
#include "tests/vdsinfsht/Watchdog.h"

namespace {

// The five texts in the order ScriptLines takes them; a page that received them shows them in its
// fields in this same order.
const std::vector<std::string> kHello = {"Ann Author", "1.2.3", "Says hello", "Hello World", "Prints a greeting"};
// Five empty strings: what the page shows when no texts were delivered.
const std::vector<std::string> kEmpty(5);

// Knobs goes through unchanged as the last argument to ScriptLines; the tests pass lines such as
// "@SleepMs=200\r\n" here.
std::string Lines(const std::vector<std::string>& T, const std::string& Knobs = std::string()) {
  return ScriptLines(T[0], T[1], T[2], T[3], T[4], Knobs);
}

// A null module handle means the compiler library is not mapped into this process at this moment.
bool CompilerLoaded() { return GetModuleHandleA("VDSCmplr.dll") != nullptr; }

class ScriptInfoPage : public ::testing::Test {
protected:
  // The product's executable is registered under App Paths before any sheet is built. The ASSERT
  // ends the test early if the extension library failed to load.
  void SetUp() override {
    AppPathsGuard::Set(product_.ExePath());
    ASSERT_TRUE(server_.Loaded());
  }
  // Pumping first lets each sheet's queued window destruction run, so CanUnloadNow reflects
  // objects that were really left behind rather than ones still being torn down.
  void TearDown() override {
    ScriptSheet::Pump();
    EXPECT_EQ(server_.CanUnloadNow(), S_OK) << "objects or locks left once every sheet is gone";
  }

  // The sheet is local, so it is destroyed when Show returns; Read copies what the page shows
  // before that happens.
  PageView Show(const std::vector<std::string>& Files) {
    ScriptSheet sheet(server_, Files);
    EXPECT_EQ(sheet.PageCount(), 1);
    EXPECT_NE(sheet.Form(), nullptr) << "no page form inside the page";
    EXPECT_FALSE(CompilerLoaded()) << "the compiler library outlives the page's creation";
    return sheet.Read();
  }

  // Members are built in declaration order and destroyed in reverse. The COM apartment therefore
  // outlives server_, and App Paths is set up before the product folder is made.
  Watchdog watchdog_{60000, "script info page test"};
  ApartmentThread com_;
  AppPathsGuard appPaths_;
  ProductFolder product_{VDSCMPLR_DLL};
  ScriptInfoServer server_{WindowsPathOfUnix(VDSINFSHT_DLL)};
};

TEST_F(ScriptInfoPage, ShowsTheFileNameAndTheFiveTextsInReadOnlyFieldsWithoutTabStops) {
  std::string script = product_.Script("hello.vds", Lines(kHello));
  PageView view = Show({script});
  EXPECT_EQ(view.Tab, "Script Info");
  EXPECT_LT(view.TabImage, 0) << "the tab has no icon";
  EXPECT_EQ(view.Group, "hello.vds");
  EXPECT_EQ(view.Fields, kHello);
  ASSERT_EQ(view.FieldStyles.size(), 5u);
  for (LONG style : view.FieldStyles) {
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_FALSE(style & WS_TABSTOP);
  }
}

TEST_F(ScriptInfoPage, GroupBoxFillsThePageAndTheFieldsFollowItsWidth) {
  std::string script = product_.Script("hello.vds", Lines(kHello));
  ScriptSheet sheet(server_, {script});
  HWND page = sheet.Page();
  ASSERT_NE(page, nullptr);
  auto check = [&](const char* when) {
    PageView view = sheet.Read();
    SCOPED_TRACE(when);
    const RECT& g = view.GroupRect;
    EXPECT_EQ(view.FormClient.right, [&] { RECT r; GetClientRect(page, &r); return r.right; }())
        << "the form fills the page";
    EXPECT_EQ(g.left, 5);
    // The group is inset 5 on each side. With a form client width of 300, it spans from 5 to 295,
    // a width of 290.
    EXPECT_EQ(g.right - g.left, view.FormClient.right - 10);
    EXPECT_EQ(g.bottom, view.FormClient.bottom - 5);
    ASSERT_EQ(view.FieldRects.size(), 5u);
    // Each field ends 15 short of the group's width counted from its own left edge. With a group
    // width of 290 and a field left of 80, the field width is 195.
    for (const RECT& f : view.FieldRects) EXPECT_EQ(f.right - f.left, (g.right - g.left) - f.left - 15);
    // The fields keep their left edge and their order.
    for (size_t i = 1; i < view.FieldRects.size(); ++i) {
      EXPECT_EQ(view.FieldRects[i].left, view.FieldRects[0].left);
      EXPECT_GT(view.FieldRects[i].top, view.FieldRects[i - 1].top);
    }
  };
  check("as the sheet made the page");
  RECT r;
  GetWindowRect(page, &r);
  // The page grows by 60 by 40. The Pump lets the resize messages reach the page before it is read
  // again.
  SetWindowPos(page, nullptr, 0, 0, (r.right - r.left) + 60, (r.bottom - r.top) + 40, SWP_NOMOVE | SWP_NOZORDER);
  ScriptSheet::Pump();
  check("page made wider and taller");
  // A 40 by 30 page is too small for the insets, so only non-negative widths are checked here, not
  // the layout.
  SetWindowPos(page, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER);
  ScriptSheet::Pump();
  PageView tiny = sheet.Read();
  EXPECT_GE(tiny.GroupRect.right - tiny.GroupRect.left, 0);
  for (const RECT& f : tiny.FieldRects) EXPECT_GE(f.right - f.left, 0) << "a tiny page gives no negative widths";
}

TEST_F(ScriptInfoPage, AFolderFirstLeavesThePageBlankUnderBevel) {
  std::string script = product_.Script("hello.vds", Lines(kHello));
  PageView view = Show({product_.Folder("Scripts"), script});
  EXPECT_EQ(view.Group, "Bevel");
  EXPECT_EQ(view.Fields, kEmpty);
}

TEST_F(ScriptInfoPage, MissingCompilerExportOrInstallLeavesTheFieldsEmpty) {
  std::string script = product_.Script("hello.vds", Lines(kHello));
  {
    SCOPED_TRACE("library without VDGetScriptInfo");
    // FALSE lets the copy overwrite the installed compiler. The three blocks run in order, each
    // starting from the state the previous one left.
    ASSERT_TRUE(CopyFileA(WindowsPathOfUnix(NO_EXPORT_DLL).c_str(), product_.CompilerPath().c_str(), FALSE));
    PageView view = Show({script});
    EXPECT_EQ(view.Group, "hello.vds");
    EXPECT_EQ(view.Fields, kEmpty);
  }
  {
    SCOPED_TRACE("no compiler library");
    ASSERT_TRUE(DeleteFileA(product_.CompilerPath().c_str()));
    PageView view = Show({script});
    EXPECT_EQ(view.Group, "hello.vds");
    EXPECT_EQ(view.Fields, kEmpty);
  }
  {
    SCOPED_TRACE("product not installed");
    // The real compiler is put back so that only the missing App Paths entry differs.
    ASSERT_TRUE(CopyFileA(WindowsPathOfUnix(VDSCMPLR_DLL).c_str(), product_.CompilerPath().c_str(), FALSE));
    AppPathsGuard::Remove();
    PageView view = Show({script});
    EXPECT_EQ(view.Group, "hello.vds");
    EXPECT_EQ(view.Fields, kEmpty);
  }
}

TEST_F(ScriptInfoPage, EachPageShowsWhatItsOwnCallDelivered) {
  // The first compiler call delivers texts; the second answers True without any code-24 report.
  std::string first = product_.Script("first.vds", Lines(kHello));
  std::string second = product_.Script("second.vds", Lines(kHello, "@Codes=7\r\n"));
  std::string third = product_.Script("third.vds", Lines(kHello, "@Result=0\r\n"));
  EXPECT_EQ(Show({first}).Fields, kHello);
  EXPECT_EQ(Show({second}).Fields, kEmpty);
  EXPECT_EQ(Show({third}).Fields, kEmpty);
}

TEST_F(ScriptInfoPage, TwoSheetsOnTwoThreadsAtOnceEachShowTheirOwnFile) {
  const std::vector<std::string> other = {"Bo Writer", "9", "Other", "Other Script", "Something else"};
  // Both scripts sleep 200 ms so that the two compiler calls overlap in time.
  std::string first = product_.Script("first.vds", Lines(kHello, "@SleepMs=200\r\n"));
  std::string second = product_.Script("second.vds", Lines(other, "@SleepMs=200\r\n"));
  PageView a, b;
  // Each thread gets its own apartment and sheet, and the sheet is destroyed on that same thread
  // before the thread ends.
  auto show = [this](const std::string& File, PageView& View) {
    ApartmentThread com;
    ScriptSheet sheet(server_, {File});
    View = sheet.Read();
  };
  // The fonts the pages' edits shape text with are held here first (ShapingCaches.h says why).
  ScriptSheet like(server_, {first});
  const TShapingCaches caches(like.Sheet);
  // At least two caches: the system font plus at least one font from the sheet's windows.
  ASSERT_GE(caches.Count(), 2u);
  like.Close();
  std::thread ta(show, first, std::ref(a));
  std::thread tb(show, second, std::ref(b));
  ta.join();
  tb.join();
  EXPECT_EQ(a.Group, "first.vds");
  EXPECT_EQ(a.Fields, kHello);
  EXPECT_EQ(b.Group, "second.vds");
  EXPECT_EQ(b.Fields, other);
  // Checked only after both joins, once every sheet has been destroyed.
  EXPECT_FALSE(CompilerLoaded());
}

}  // namespace
