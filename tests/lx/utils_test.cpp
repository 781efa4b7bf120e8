// lx utilities that need no shared desktop state: text, hex and command-line helpers (1-based
// rules), the mailto and URL calls seen through the shell seam, the Windows version table, the
// processor clock, folders and environment variables.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "lx/lxUtils.h"
#include "tests/support/RedirectedRegistry.h"

namespace {

TEST(LxText, LeadingCharacters) {
  EXPECT_EQ(EnsureLeadingChar("", '.'), ".");
  EXPECT_EQ(EnsureLeadingChar("txt", '.'), ".txt");
  EXPECT_EQ(EnsureLeadingChar(".txt", '.'), ".txt");
  EXPECT_EQ(StripLeadingChars("\\\\Software\\x", '\\'), "Software\\x");
  EXPECT_EQ(StripLeadingChars("\\\\\\", '\\'), "");
  EXPECT_EQ(StripLeadingChars("a\\", '\\'), "a\\");
}

TEST(LxText, SplitAtSeparator) {
  std::string L, R;
  SplitAtSeparator(" /", "x.exe /a /b", L, 0, false, R);
  EXPECT_EQ(L, "x.exe");
  EXPECT_EQ(R, "a /b");
  SplitAtSeparator(" /", "x.exe /a", L, sfSepToLeft, false, R);
  EXPECT_EQ(L, "x.exe /");
  EXPECT_EQ(R, "a");
  SplitAtSeparator(" /", "x.exe /a", L, sfSepToLeft | sfSepToRight, false, R);
  EXPECT_EQ(L, "x.exe /");
  EXPECT_EQ(R, " /a");
  SplitAtSeparator(",", ",tail", L, 0, true, R);  // separator at position 1
  EXPECT_EQ(L, "");
  EXPECT_EQ(R, "tail");
  SplitAtSeparator(",", "head,", L, 0, true, R);  // and at the end
  EXPECT_EQ(L, "head");
  EXPECT_EQ(R, "");
  SplitAtSeparator("#", "none", L, 3, true, R);
  EXPECT_EQ(L, "");
  EXPECT_EQ(R, "none");
  SplitAtSeparator("#", "none", L, 3, false, R);
  EXPECT_EQ(L, "none");
  EXPECT_EQ(R, "");
  SplitAtSeparator("", "none", L, 0, false, R);
  EXPECT_EQ(L, "none");
  // The source may be one of the outputs.
  std::string S = "a=b";
  SplitAtSeparator("=", S, S, 0, false, R);
  EXPECT_EQ(S, "a");
  EXPECT_EQ(R, "b");
}

TEST(LxText, Hex) {
  EXPECT_EQ(ByteToHex(0x0A), "0A");
  EXPECT_EQ(ByteToHex(0xFF), "FF");
  EXPECT_EQ(WordToHex(0x12AB), "12AB");
  EXPECT_EQ(WordToHex(0x0001), "0001");
  EXPECT_EQ(DWordToHex(0), "0");
  EXPECT_EQ(DWordToHex(0xFFFFFFFFu), "FFFFFFFF");
  EXPECT_EQ(DWordToHex(0x12AB0), "12AB0");
  EXPECT_EQ(DWordToHex(0x10000), "10000");
  EXPECT_EQ(DWordToHex(0x0000000F), "F");
}

struct TSplit {
  std::string Cmd, Params;
};
TSplit Split(std::string Cmd, std::string Params = "unchanged") {
  SplitCommandLine(Cmd, Params);
  return {Cmd, Params};
}

TEST(LxCommandLine, QuotedProgramAndParameters) {
  TSplit S = Split("\"C:\\Program Files\\App\\app.exe\" -nohome");
  EXPECT_EQ(S.Cmd, "C:\\Program Files\\App\\app.exe");
  EXPECT_EQ(S.Params, "-nohome");
  S = Split("C:\\App\\x.exe \"%1\"");
  EXPECT_EQ(S.Cmd, "C:\\App\\x.exe");
  EXPECT_EQ(S.Params, "%1");
  S = Split("\"C:\\a b\\x.exe\" \"%1\" /n");
  EXPECT_EQ(S.Cmd, "C:\\a b\\x.exe");
  EXPECT_EQ(S.Params, "%1 /n");
  S = Split("  \"C:\\a b\\x.exe\"  ");
  EXPECT_EQ(S.Cmd, "C:\\a b\\x.exe");
  EXPECT_EQ(S.Params, "");
  // One quote only: it goes, and the separators decide.
  S = Split("C:\\App\\x.exe \"%1");
  EXPECT_EQ(S.Cmd, "C:\\App\\x.exe");
  EXPECT_EQ(S.Params, "%1");
}

TEST(LxCommandLine, Separators) {
  TSplit S = Split("C:\\App\\x.exe /dde");
  EXPECT_EQ(S.Cmd, "C:\\App\\x.exe");
  EXPECT_EQ(S.Params, "/dde");
  S = Split("C:\\App\\x.exe -n -m");
  EXPECT_EQ(S.Cmd, "C:\\App\\x.exe");
  EXPECT_EQ(S.Params, "-n -m");
  S = Split("C:\\App\\x.exe %1");
  EXPECT_EQ(S.Cmd, "C:\\App\\x.exe");
  EXPECT_EQ(S.Params, "%1");
  S = Split("C:\\App\\x.exe,1");
  EXPECT_EQ(S.Cmd, "C:\\App\\x.exe");
  EXPECT_EQ(S.Params, "1");
  // A separator inside the program's path is no cut: the left part would lose the extension.
  S = Split("C:\\My -Apps\\x.exe");
  EXPECT_EQ(S.Cmd, "C:\\My -Apps\\x.exe");
  EXPECT_EQ(S.Params, "");
  S = Split("C:\\My -Apps\\x.exe /p");
  EXPECT_EQ(S.Cmd, "C:\\My -Apps\\x.exe");
  EXPECT_EQ(S.Params, "/p");
  // An empty line changes nothing, not even the parameters.
  S = Split("   ");
  EXPECT_EQ(S.Cmd, "");
  EXPECT_EQ(S.Params, "unchanged");
}

TEST(LxCommandLine, Rundll) {
  TSplit S = Split("C:\\WINDOWS\\rundll32.exe shell32.dll,Control_RunDLL %1");
  EXPECT_EQ(S.Cmd, "C:\\WINDOWS\\rundll32.exe");
  EXPECT_EQ(S.Params, "shell32.dll,Control_RunDLL %1");
  S = Split("rundll32.exe url.dll,FileProtocolHandler %l");
  EXPECT_EQ(S.Cmd, "rundll32.exe");
  EXPECT_EQ(S.Params, "url.dll,FileProtocolHandler %l");
}

// ---- The shell seam ---------------------------------------------------------------------------

struct TShellCall {
  int Count = 0;
  HWND Wnd = nullptr;
  std::string Operation, File, Parameters;
  bool HasParameters = false, HasDirectory = false;
  INT ShowCmd = -1;
} g_Call;

HINSTANCE WINAPI RecordShellExecute(HWND Wnd, LPCSTR Operation, LPCSTR File, LPCSTR Parameters,
                                    LPCSTR Directory, INT ShowCmd) {
  ++g_Call.Count;
  g_Call.Wnd = Wnd;
  g_Call.Operation = Operation ? Operation : "";
  g_Call.File = File ? File : "";
  g_Call.HasParameters = Parameters != nullptr;
  g_Call.Parameters = Parameters ? Parameters : "";
  g_Call.HasDirectory = Directory != nullptr;
  g_Call.ShowCmd = ShowCmd;
  return reinterpret_cast<HINSTANCE>(42);
}

class LxLaunch : public ::testing::Test {
protected:
  void SetUp() override {
    g_Call = {};
    Previous = SetShellExecuteFunc(&RecordShellExecute);
  }
  void TearDown() override { SetShellExecuteFunc(Previous); }
  TShellExecuteFunc Previous = nullptr;
};

TEST_F(LxLaunch, OpenURLPrefixesHttpAndUsesNormalShow) {
  EXPECT_EQ(OpenURL("www.example.org", false, SW_HIDE), reinterpret_cast<HINSTANCE>(42));
  EXPECT_EQ(g_Call.Wnd, GetDesktopWindow());
  EXPECT_EQ(g_Call.Operation, "open");
  EXPECT_EQ(g_Call.File, "http://www.example.org");
  EXPECT_FALSE(g_Call.HasParameters);
  EXPECT_FALSE(g_Call.HasDirectory);
  EXPECT_EQ(g_Call.ShowCmd, SW_SHOWNORMAL);
  OpenURL("ftp://host/file", false, SW_HIDE);
  EXPECT_EQ(g_Call.File, "ftp://host/file");
  OpenURL("mailto:someone@example.org", false, SW_HIDE);  // holds no "://"
  EXPECT_EQ(g_Call.File, "http://mailto:someone@example.org");
}

TEST_F(LxLaunch, OpenURLWithTheAssociatedProgram) {
  std::string Program = GetAssociatedProgram("html");
  OpenURL("www.example.org", true, SW_SHOWMINIMIZED);
  ASSERT_EQ(g_Call.Count, 1);
  if (Program.empty()) {
    EXPECT_EQ(g_Call.File, "http://www.example.org");
    EXPECT_EQ(g_Call.ShowCmd, SW_SHOWNORMAL);
  } else {
    EXPECT_EQ(g_Call.File, Program);
    EXPECT_EQ(g_Call.Parameters, "http://www.example.org");
    EXPECT_EQ(g_Call.ShowCmd, SW_SHOWMINIMIZED);
  }
}

TEST_F(LxLaunch, SendMail) {
  EXPECT_EQ(MailToText("a@b.org", "", "", "", "", ""), "mailto:a@b.org?Subject=&Body=&CC=&BCC=");
  EXPECT_EQ(MailToText("a@b.org", "Ann B", "Hi there", "x&y", "c@d", "e@f"),
            "mailto:Ann%20B <a@b.org>?Subject=Hi%20there&Body=x%26y&CC=c@d&BCC=e@f");
  // Nothing a part holds can end it, start an escape, close the quoting or break the line.
  EXPECT_EQ(MailToText("a#b@c.org", "\"Q\"", "50% off?", "l1\r\nl2", "", ""),
            "mailto:%22Q%22 <a%23b@c.org>?Subject=50%25%20off%3F&Body=l1%0D%0Al2&CC=&BCC=");
  SendMail("a@b.org", "", "S", "", "", "");
  EXPECT_EQ(g_Call.File, "mailto:a@b.org?Subject=S&Body=&CC=&BCC=");
  EXPECT_EQ(g_Call.Operation, "open");
  EXPECT_FALSE(g_Call.HasParameters);
  EXPECT_EQ(g_Call.ShowCmd, SW_SHOWNORMAL);
}

// Commas, semicolons, angle brackets, blanks and 8-bit bytes are encoded in every part, so no text
// adds a recipient or a header; the To part keeps its Name <address> form.
TEST_F(LxLaunch, MailPartsCannotAddRecipientsOrHeaders) {
  EXPECT_EQ(MailToText("a@b.org, eve@x.org", "Doe, John; <eve@x.org>", "Re: 1+1=2", "Gr\xFC\xDF" "e, Ann",
                       "c@d.org;eve@x.org", "e@f.org eve@x.org"),
            "mailto:Doe%2C%20John%3B%20%3Ceve@x.org%3E <a@b.org%2C%20eve@x.org>?Subject=Re:%201%2B1%3D2"
            "&Body=Gr%FC%DFe%2C%20Ann&CC=c@d.org%3Beve@x.org&BCC=e@f.org%20eve@x.org");
}

// With the program registered for .html, the URL reaches it as one argument, whatever blanks,
// quotes and backslashes it holds: it can add no argument or option of its own.
TEST_F(LxLaunch, OpenURLHandsTheAssociatedProgramOneArgument) {
  TRedirectedRegistry Registry("lx-utils", {HKEY_CLASSES_ROOT});
  ASSERT_TRUE(Registry.Ok);
  ASSERT_TRUE(WriteRegString(".html", "", "lxtest.html", HKEY_CLASSES_ROOT));
  ASSERT_TRUE(WriteRegString("lxtest.html\\shell\\open\\command", "", "\"C:\\Web\\browser.exe\" \"%1\"",
                             HKEY_CLASSES_ROOT));
  for (std::string URL :
       {"http://example.org/a b\" -new-window \"c", "http://x/\\\" /y", "http://x/\\ ", "http://x/a\\"}) {
    OpenURL(URL, true, SW_SHOW);
    ASSERT_EQ(g_Call.File, "C:\\Web\\browser.exe");
    int Count = 0;
    std::wstring Line = L"browser.exe " + std::wstring(g_Call.Parameters.begin(), g_Call.Parameters.end());
    LPWSTR* Args = CommandLineToArgvW(Line.c_str(), &Count);
    ASSERT_NE(Args, nullptr);
    EXPECT_EQ(Count, 2) << g_Call.Parameters;
    if (Count == 2) {
      EXPECT_EQ(std::wstring(Args[1]), std::wstring(URL.begin(), URL.end())) << g_Call.Parameters;
    }
    LocalFree(Args);
  }
  OpenURL("www.example.org", true, SW_SHOW);  // nothing to quote
  EXPECT_EQ(g_Call.Parameters, "http://www.example.org");
}

// ---- System -----------------------------------------------------------------------------------

OSVERSIONINFOA Version(DWORD Platform, DWORD Major, DWORD Minor, const char* CSD = "") {
  OSVERSIONINFOA I;
  InitSizedRecord(I);
  I.dwPlatformId = Platform;
  I.dwMajorVersion = Major;
  I.dwMinorVersion = Minor;
  lstrcpynA(I.szCSDVersion, CSD, sizeof I.szCSDVersion);
  return I;
}

TEST(LxSystem, VersionTable) {
  const DWORD NT = VER_PLATFORM_WIN32_NT, W9x = VER_PLATFORM_WIN32_WINDOWS;
  EXPECT_EQ(ClassifyOSVersion(Version(W9x, 4, 0)), os95);
  EXPECT_EQ(ClassifyOSVersion(Version(W9x, 4, 0, " B ")), os95OSR2);
  EXPECT_EQ(ClassifyOSVersion(Version(W9x, 4, 0, "C")), os95);
  EXPECT_EQ(ClassifyOSVersion(Version(W9x, 4, 10)), os98);
  EXPECT_EQ(ClassifyOSVersion(Version(W9x, 4, 10, "A")), os98SE);
  EXPECT_EQ(ClassifyOSVersion(Version(W9x, 4, 90)), osME);
  EXPECT_EQ(ClassifyOSVersion(Version(W9x, 4, 3)), osUnknown);
  EXPECT_EQ(ClassifyOSVersion(Version(NT, 3, 51)), osNT3);
  EXPECT_EQ(ClassifyOSVersion(Version(NT, 4, 0)), osNT4);
  EXPECT_EQ(ClassifyOSVersion(Version(NT, 5, 0)), os2K);
  EXPECT_EQ(ClassifyOSVersion(Version(NT, 5, 1)), osXP);
  EXPECT_EQ(ClassifyOSVersion(Version(NT, 5, 2)), os2003Server);
  EXPECT_EQ(ClassifyOSVersion(Version(NT, 6, 1)), osUnknown);
  EXPECT_EQ(ClassifyOSVersion(Version(NT, 10, 0)), osUnknown);
  EXPECT_EQ(ClassifyOSVersion(Version(0, 4, 0)), osUnknown);  // Win32s
  EXPECT_FALSE(IsXPOrLaterVersion(Version(NT, 5, 0)));
  EXPECT_TRUE(IsXPOrLaterVersion(Version(NT, 5, 1)));
  EXPECT_TRUE(IsXPOrLaterVersion(Version(NT, 6, 0)));
  EXPECT_FALSE(IsXPOrLaterVersion(Version(W9x, 5, 1)));
}

TEST(LxSystem, LiveVersionMatchesTheTable) {
  OSVERSIONINFOA Real;
  InitSizedRecord(Real);
  ASSERT_TRUE(GetVersionExA(&Real));
  EXPECT_EQ(GetOSVersion(), ClassifyOSVersion(Real));
  EXPECT_EQ(IsWinXPOrLater(), IsXPOrLaterVersion(Real));
  // By the platform: true on every NT-family Windows, Wine's 6.x answer included.
  EXPECT_EQ(IsNTVersion(), Real.dwPlatformId == VER_PLATFORM_WIN32_NT);
  EXPECT_TRUE(IsNTVersion());
}

TEST(LxSystem, CPUSpeed) {
  EXPECT_EQ(CPUSpeedFromCycles(84'000'000), 2100u);
  EXPECT_EQ(CPUSpeedFromCycles(399'999), 0u);
  EXPECT_EQ(CPUSpeedFromCycles((uint64_t{1} << 32) + 800'000), 20u);  // low 32 bits only

  ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
  DWORD Class = GetPriorityClass(GetCurrentProcess());
  uint32_t MHz = GetCPUSpeed();
  EXPECT_GT(MHz, 0u);
  EXPECT_EQ(MHz % 10, 0u);
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), Class);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(GetCachedCPUSpeed(), GetCachedCPUSpeed());
}

TEST(LxSystem, FoldersAndEnvironment) {
  for (const std::string& Dir : {GetTempDir(), GetSystemDir(), GetWindowsDir()}) {
    ASSERT_FALSE(Dir.empty());
    EXPECT_EQ(Dir.back(), '\\');
    EXPECT_NE(GetFileAttributesA(Dir.c_str()), INVALID_FILE_ATTRIBUTES) << Dir;
  }
  ASSERT_TRUE(SetEnvironmentVariableA("LX_TEST_VAR", "some value"));
  EXPECT_EQ(GetEnvVar("LX_TEST_VAR"), "some value");
  std::string Long(5000, 'v');
  ASSERT_TRUE(SetEnvironmentVariableA("LX_TEST_VAR", Long.c_str()));
  EXPECT_EQ(GetEnvVar("LX_TEST_VAR"), Long);
  ASSERT_TRUE(SetEnvironmentVariableA("LX_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvVar("LX_TEST_VAR"), "");
}

TEST(LxSystem, InitSizedRecord) {
  unsigned char Record[12];
  memset(Record, 0xAB, sizeof Record);
  InitSizedRecord(Record, 10);
  EXPECT_EQ(Record[0], 10);
  EXPECT_EQ(Record[1] | Record[2] | Record[3] | Record[4] | Record[9], 0);
  EXPECT_EQ(Record[10], 0xAB);  // nothing beyond Size
  MENUITEMINFOA Item;
  InitSizedRecord(Item);
  EXPECT_EQ(Item.cbSize, sizeof Item);
  EXPECT_EQ(Item.fMask, 0u);
}

}  // namespace
