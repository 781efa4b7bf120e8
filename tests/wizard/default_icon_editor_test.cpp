// The default-icon editor: the icons of a library of our own (four), of an icon file, of a library
// without icons and of a text file; the file name without its folder and the icon's index from the
// item; Enter in the file-name box loads; a load asked for while one runs starts it over, closing
// the dialog ends it; browsing leaves the current directory as it was; OK stores the file the list
// shows, whatever the box names by then, under its long name whatever alias the box shows (its
// short name where the long name has no ANSI form that opens it), and a typed overlay file name
// trimmed; the listed file by another name counts as listed; a cancelled browse keeps the list of a
// relative name; device names list nothing; a file held open elsewhere says why it cannot be read,
// or lists when it can be.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "classlib/Graphics.h"
#include "classlib/ScopedHandles.h"
#include "classlib/SysUtils.h"
#include "standins/NxRuntimeStandIns.h"
#include "tests/support/TempTree.h"
#include "tests/wizard/EditorTestSupport.h"
#include "wizard/Nx_DefaultShellFolderIcon.h"

using namespace testsupport;

namespace {

const std::string kIconLibrary = WindowsPathOfUnix(TEST_ICONS_DLL);  // four icons
const std::string kIconFile = WindowsPathOfUnix(TEST_ICON_FILE);     // one icon

// The icon index each item carries, in list order.
std::vector<intptr_t> ItemData(TNxShellFolderDefaultIcon& Form) {
  std::vector<intptr_t> Data;
  for (int I = 0; I < Form.lvFileIcons->Items()->Count(); ++I)
    Data.push_back(reinterpret_cast<intptr_t>(Form.lvFileIcons->Items()->Item(I)->Data()));
  return Data;
}

std::string CurrentDirectory() {
  char Path[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, Path);
  return Path;
}

class DefaultIconDialog : public ::testing::Test {
protected:
  void SetUp() override { Form->Show(); }
  std::vector<intptr_t> Load(const std::string& FileName) {
    Form->edtFileName->SetText(FileName);
    Form->LoadIcons();
    return ItemData(*Form);
  }
  TFakeUIServices Fake;
  TObjectPtr<TNxShellFolderDefaultIcon> Form{TNxShellFolderDefaultIcon::Create(Application)};
};

TEST_F(DefaultIconDialog, OneItemPerIconAndAMessageOnlyForAFileThatCannotHoldIcons) {
  EXPECT_EQ(Load(kIconLibrary), (std::vector<intptr_t>{0, 1, 2, 3}));
  EXPECT_EQ(Form->ImageList->Count(), 4);
  const long GdiBefore = graphics_detail::LiveGdiObjects();
  Load(kIconLibrary);
  EXPECT_EQ(graphics_detail::LiveGdiObjects(), GdiBefore) << "the list keeps copies, the handles go";
  EXPECT_EQ(Load(kIconFile), std::vector<intptr_t>{0});
  EXPECT_EQ(Load(kIconLibrary + ".missing"), std::vector<intptr_t>{0}) << "no such file: the list stays";
  EXPECT_TRUE(Load(WindowsPathOfUnix(CORE_IDE70_BPL)).empty()) << "a library without icons";
  EXPECT_TRUE(Fake.MessageBoxes.empty());

  TempTree Tree;
  Load(Tree.File("notes.txt", "no icons here"));
  ASSERT_EQ(Fake.MessageBoxes.size(), 1u);
  EXPECT_EQ(Fake.MessageBoxes[0].Text, "Invalid icon file.");
  EXPECT_EQ(Fake.MessageBoxes[0].Flags, static_cast<UINT>(MB_ICONERROR | MB_OK));
  const uint8_t Cursor[] = {0, 0, 2, 0};
  EXPECT_FALSE(IsIconContainerHead(Cursor, 4));
}

TEST_F(DefaultIconDialog, ALoadAskedForMeanwhileStartsOverAndClosingEndsIt) {
  // Browse, clicked while the library loads, picks the icon file: only its icon is listed.
  Fake.AnswerOpenDialog(kIconFile);
  PostMessageA(Form->btnBrowse->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Load(kIconLibrary), std::vector<intptr_t>{0});
  EXPECT_EQ(Form->edtFileName->Text(), kIconFile);
  EXPECT_EQ(Form->ImageList->Count(), 1);

  PostMessageA(Form->btnOK->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Load(kIconLibrary), std::vector<intptr_t>{0}) << "stopped after the first icon";
  EXPECT_EQ(Form->ModalResult(), mrOk);
}

TEST_F(DefaultIconDialog, BrowsingKeepsTheCurrentDirectoryEvenWhenItFailsAndACancelledBrowseStillLoads) {
  TempTree Tree;
  const std::string Before = CurrentDirectory();
  Fake.OpenDialogAnswers.push_back([&](TOpenDialog& D) {
    SetCurrentDirectoryA(Tree.Root().c_str());  // as the system dialog may
    D.SetFileName(kIconLibrary);
    return true;
  });
  ClickButton(Form->btnBrowse);
  EXPECT_EQ(CurrentDirectory(), Before);
  EXPECT_EQ(ItemData(*Form).size(), 4u);
  ASSERT_EQ(Fake.OpenDialogs.size(), 1u);
  EXPECT_EQ(Fake.OpenDialogs[0].Filter, "All files (*.*)|*.*|Executable files (*.exe;*.dll)|*.exe;*.dll");
  EXPECT_EQ(Fake.OpenDialogs[0].FilterIndex, 0);

  Type(Form->edtFileName, kIconFile);
  ClickButton(Form->btnBrowse);  // cancelled
  EXPECT_EQ(ItemData(*Form).size(), 1u);

  // A dialog that fails: the application's report shows it, the directory is back, the dialog works on.
  Fake.OpenDialogAnswers.push_back([&](TOpenDialog&) -> bool {
    SetCurrentDirectoryA(Tree.Root().c_str());
    throw Exception("no dialog today");
  });
  ClickButton(Form->btnBrowse);
  ASSERT_EQ(Fake.Exceptions.size(), 1u);
  EXPECT_EQ(Fake.Exceptions[0].Message, "no dialog today");
  EXPECT_EQ(CurrentDirectory(), Before);
  ClickButton(Form->btnOK);
  EXPECT_EQ(Form->ModalResult(), mrOk);
}

// A relative name listed and icon 2 chosen; Browse moves to another folder (one with a file of that
// name, one without) and is cancelled: the list, the listed file and the choice stay. Confirmed, it
// lists the file chosen there.
TEST_F(DefaultIconDialog, ACancelledBrowseKeepsTheListTheListedFileAndTheChoiceOfARelativeName) {
  TempTree Tree;
  const std::string Name = ExtractFileName(kIconLibrary), Elsewhere = Tree.Dir("elsewhere"), Empty = Tree.Dir("empty");
  ASSERT_TRUE(CopyFileA(kIconFile.c_str(), (Elsewhere + Name).c_str(), FALSE));  // one icon
  const std::string Before = CurrentDirectory();
  SetCurrentDirectoryA(ExtractFilePath(kIconLibrary).c_str());
  const std::string Home = CurrentDirectory();
  Load(Name);
  SelectRow(Form->lvFileIcons, 2);
  const std::string Listed = Form->ListedFileName();
  for (const std::string& Moved : {Elsewhere, Empty}) {
    Fake.OpenDialogAnswers.push_back([Moved](TOpenDialog&) {
      SetCurrentDirectoryA(Moved.c_str());
      return false;
    });
    ClickButton(Form->btnBrowse);
    EXPECT_EQ(ItemData(*Form), (std::vector<intptr_t>{0, 1, 2, 3})) << Moved;
    EXPECT_EQ(Form->ListedFileName(), Listed) << Moved;
    EXPECT_EQ(Form->SelectedIconIndex(), 2) << Moved;
    EXPECT_EQ(CurrentDirectory(), Home) << Moved;
  }
  Fake.OpenDialogAnswers.push_back([&](TOpenDialog& D) {
    SetCurrentDirectoryA(Elsewhere.c_str());
    D.SetFileName(Elsewhere + Name);
    return true;
  });
  ClickButton(Form->btnBrowse);
  EXPECT_EQ(ItemData(*Form), std::vector<intptr_t>{0});
  EXPECT_EQ(Form->ListedFileName(), Elsewhere + Name);
  EXPECT_EQ(Form->SelectedIconIndex(), -1);
  // The name relative to another folder lists that folder's file, not the program folder's one.
  SetCurrentDirectoryA(Elsewhere.c_str());
  Load(Name);
  EXPECT_EQ(ItemData(*Form), std::vector<intptr_t>{0});
  EXPECT_EQ(Form->ListedFileName(), Elsewhere + Name);
  SetCurrentDirectoryA(Before.c_str());
}

TEST(DefaultIconEditor, EnterLoadsAndOkStoresTheFileNameWithTheItemsIconIndexOnce) {
  TObjectPtr<TNxCustomShellFolder> Folder(TNxCustomShellFolder::Create(nullptr));
  TObjectPtr<TNxOverlayIcon> Overlay(TNxOverlayIcon::Create(nullptr));
  Folder->SetDefaultIcon("old.dll,1");
  Overlay->SetIconIndex(2);
  TCountingDesigner Designer;
  TFakeUIServices Fake;
  TIdePropertyEditorPtr FolderEditor = MakePropertyEditor("TNxCustomShellFolder", "DefaultIcon", &Designer, Folder.get());
  TIdePropertyEditorPtr OverlayEditor = MakePropertyEditor("TNxOverlayIcon", "IconFile", &Designer, Overlay.get());
  EXPECT_STREQ(FolderEditor->GetValue(), "old.dll,1");

  Fake.OnModal<TNxShellFolderDefaultIcon>([](TNxShellFolderDefaultIcon& F) {
    EXPECT_EQ(F.edtFileName->Text(), "") << "the dialog starts empty";
    Type(F.edtFileName, kIconLibrary);
    F.edtFileName->SetFocus();
    PostMessageA(F.edtFileName->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(PumpUntil([&] { return F.lvFileIcons->Items()->Count() == 4; }));
    EXPECT_EQ(F.ModalResult(), mrNone) << "Enter loaded instead of pressing OK";
    F.lvFileIcons->SetFocus();  // as a click on an icon does (the box, left, loads again)
    F.lvFileIcons->Items()->Delete(0);  // the item that shows icon 3 is now the third
    SelectRow(F.lvFileIcons, 2);
    ClickButton(F.btnCancel);
  });
  EXPECT_TRUE(FolderEditor->Edit());
  EXPECT_EQ(Folder->DefaultIcon(), "old.dll,1") << "Cancel";
  EXPECT_EQ(Designer.Count, 0);

  Fake.OnModal<TNxShellFolderDefaultIcon>([](TNxShellFolderDefaultIcon& F) {
    Type(F.edtFileName, kIconLibrary);
    F.LoadIcons();
    F.lvFileIcons->Items()->Delete(0);
    SelectRow(F.lvFileIcons, 2);
    ClickButton(F.btnOK);
  });
  EXPECT_TRUE(FolderEditor->Edit());
  EXPECT_EQ(Folder->DefaultIcon(), ExtractFileName(kIconLibrary) + ",3");
  EXPECT_EQ(Designer.Count, 1);

  for (int Run = 0; Run < 2; ++Run)
    Fake.OnModal<TNxShellFolderDefaultIcon>([](TNxShellFolderDefaultIcon& F) {
      Type(F.edtFileName, kIconLibrary);
      ClickButton(F.btnOK);
    });
  EXPECT_TRUE(FolderEditor->Edit());
  EXPECT_TRUE(OverlayEditor->Edit());
  EXPECT_EQ(Folder->DefaultIcon(), "") << "no icon selected";
  EXPECT_STREQ(OverlayEditor->GetValue(), ExtractFileName(kIconLibrary).c_str());
  EXPECT_EQ(Overlay->IconIndex(), -1);
  EXPECT_EQ(Designer.Count, 3);
}

// What the folder's editor stores (with Overlay, the overlay's IconFile, "," and IconIndex) when
// icon 2 of the library (listed by the name Listed) is chosen, Then is done, and OK is clicked while
// the file-name box has the focus (so that the box is left first).
std::string StoredAfterChoosingIcon2(const std::function<void(TNxShellFolderDefaultIcon&)>& Then,
                                     const std::string& Listed = kIconLibrary, bool Overlay = false) {
  TObjectPtr<TNxCustomShellFolder> Folder(TNxCustomShellFolder::Create(nullptr));
  TObjectPtr<TNxOverlayIcon> OverlayIcon(TNxOverlayIcon::Create(nullptr));
  TCountingDesigner Designer;
  TFakeUIServices Fake;
  TIdePropertyEditorPtr Editor = Overlay
      ? MakePropertyEditor("TNxOverlayIcon", "IconFile", &Designer, OverlayIcon.get())
      : MakePropertyEditor("TNxCustomShellFolder", "DefaultIcon", &Designer, Folder.get());
  Fake.OnModal<TNxShellFolderDefaultIcon>([&](TNxShellFolderDefaultIcon& F) {
    Type(F.edtFileName, Listed);
    F.LoadIcons();
    SelectRow(F.lvFileIcons, 2);
    Then(F);
    F.edtFileName->SetFocus();
    ClickButton(F.btnOK);
  });
  EXPECT_TRUE(Editor->Edit());
  return Overlay ? OverlayIcon->IconFile() + "," + IntToStr(OverlayIcon->IconIndex()) : Folder->DefaultIcon();
}

TEST(DefaultIconEditor, LeavingTheFileNameBoxOrLoadingTheSameFileAgainKeepsTheChosenIcon) {
  EXPECT_EQ(StoredAfterChoosingIcon2([](TNxShellFolderDefaultIcon& F) { F.LoadIcons(); }),  // Enter again
            ExtractFileName(kIconLibrary) + ",2");
}

TEST_F(DefaultIconDialog, LeavingTheBoxThatNamesTheListedFileAnotherWayKeepsTheChosenIcon) {
  const std::string Before = CurrentDirectory();
  SetCurrentDirectoryA(ExtractFilePath(kIconLibrary).c_str());
  Load(kIconLibrary);
  SelectRow(Form->lvFileIcons, 2);
  for (const std::string& Name : {ExtractFileName(kIconLibrary), AnsiUpperCase(kIconLibrary), kIconLibrary + "  "}) {
    Type(Form->edtFileName, Name);
    Form->edtFileNameExit(Form->edtFileName);
    EXPECT_EQ(Form->SelectedIconIndex(), 2) << "\"" << Name << "\" was loaded again";
  }
  SetCurrentDirectoryA(Before.c_str());
}

TEST(DefaultIconEditor, OkAfterTheBoxNamedNoFileStoresTheFileTheChosenIconIsIn) {
  // Leaving the box finds no such file: the list stays.
  auto NameNoFile = [](TNxShellFolderDefaultIcon& F) { Type(F.edtFileName, kIconLibrary + ".missing"); };
  EXPECT_EQ(StoredAfterChoosingIcon2(NameNoFile), ExtractFileName(kIconLibrary) + ",2");
}

// The file Path names (by its long name, or where that has no ANSI form by its short name) under
// the names the box may show for it.
std::vector<std::string> AliasesOf(const std::string& Path) {
  char Buffer[MAX_PATH];  // "TestIcons.dll" has no 8.3 name of its own
  const DWORD Length = GetShortPathNameA(Path.c_str(), Buffer, MAX_PATH);
  EXPECT_TRUE(Length > 0 && Length < MAX_PATH);
  const std::string Short(Buffer, Length), Folder = ExtractFilePath(Path), Name = ExtractFileName(Path);
  const std::string ParentFolder = ExtractFileName(ExcludeTrailingBackslash(Folder));
  std::string Slashes = Path;
  std::replace(Slashes.begin(), Slashes.end(), '\\', '/');
  return {Path,
          Slashes,
          Path + ".",
          Path + "  ",
          Path + ". . ",
          Path + "\\.",
          Folder + ".\\" + Name,
          Folder + "..\\" + ParentFolder + "\\" + Name,
          Short,
          "\\\\?\\" + Path,
          "\\\\?\\" + Short};
}

// What OK stores for icon 2 of the file Path names, for every alias and both properties: listed by
// Path and shown by the alias, listed and shown by the alias, listed by the alias and shown as a
// name of no file. Each with what was done.
std::vector<std::pair<std::string, std::string>> StoredForEveryAlias(const std::string& Path) {
  std::vector<std::pair<std::string, std::string>> Stored;
  auto Show = [](const std::string& Name) {
    return [Name](TNxShellFolderDefaultIcon& F) { Type(F.edtFileName, Name); };
  };
  for (const bool Overlay : {false, true})
    for (const std::string& Alias : AliasesOf(Path)) {
      const std::string What = Alias + (Overlay ? " (overlay)" : " (folder)");
      Stored.emplace_back("listed by its name, shown as " + What,
                          StoredAfterChoosingIcon2(Show(Alias), Path, Overlay));
      Stored.emplace_back("listed and shown as " + What, StoredAfterChoosingIcon2(Show(Alias), Alias, Overlay));
      Stored.emplace_back("listed as " + What + ", shown as no file",
                          StoredAfterChoosingIcon2(Show(Path + ".missing"), Alias, Overlay));
    }
  return Stored;
}

// Whatever name shows the file, OK stores its long name.
TEST(DefaultIconEditor, OkStoresTheLongNameOfTheFileWhateverNameTheBoxShows) {
  for (const auto& [What, Stored] : StoredForEveryAlias(kIconLibrary))
    EXPECT_EQ(Stored, ExtractFileName(kIconLibrary) + ",2") << What;
}

// Volume serial number and file index of the file a handle (taken over) holds; zeros for none.
std::array<DWORD, 3> FileIdentity(HANDLE Handle) {
  ScopedFileHandle File(Handle);
  BY_HANDLE_FILE_INFORMATION Info{};
  if (!File || !GetFileInformationByHandle(File.get(), &Info)) return {};
  return {Info.dwVolumeSerialNumber, Info.nFileIndexHigh, Info.nFileIndexLow};
}
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string Ansi(const std::wstring& Text) {
  char Buffer[MAX_PATH * 2];
  const int Length = WideCharToMultiByte(CP_ACP, 0, Text.c_str(), static_cast<int>(Text.size()), Buffer,
                                         sizeof Buffer, nullptr, nullptr);
  return std::string(Buffer, static_cast<size_t>(std::max(Length, 0)));
}

// Copies of the library whose long names (made with the wide API; the editor is ANSI) have letters
// inside or outside the ANSI code page. Outside, the name's ANSI form names another file (a dotted
// capital I becomes the plain I of the icon file "Icons.dll" beside it) or none (Cyrillic letters
// become '?'). OK stores a name that, in the file's folder, opens the file listed (the same volume
// and file index): the long name where its ANSI form does, else the short name. Runs under code
// page 1252 and, from a ctest entry of its own, 1251.
TEST(DefaultIconEditor, OkStoresANameThatOpensTheListedFileWhateverLettersItsLongNameHas) {
  const UINT CodePage = GetACP();
  ASSERT_TRUE(CodePage == 1252 || CodePage == 1251) << CodePage;
  struct TCase {
    std::wstring Name;
    UINT InsideCodePage;  // 0: inside neither
  };
  const TCase Cases[] = {
      {L"\u00cdc\u00f4nes.dll", 1252}, {L"\u0130cons.dll", 0}, {L"\u0417\u043d\u0430\u043a.dll", 1251}};
  TempTree Tree;
  const std::wstring Folder = TempTree::Wide(Tree.Root());
  ASSERT_TRUE(CopyFileW(TempTree::Wide(kIconFile).c_str(), (Folder + L"Icons.dll").c_str(), TRUE));
  for (const TCase& Case : Cases) {
    const std::wstring Path = Folder + Case.Name;
    ASSERT_TRUE(CopyFileW(TempTree::Wide(kIconLibrary).c_str(), Path.c_str(), TRUE));
    const std::array<DWORD, 3> Listed =
        FileIdentity(CreateFileW(Path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(Listed, (std::array<DWORD, 3>{}));
    wchar_t ShortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(Path.c_str(), ShortPath, MAX_PATH), 0u);
    const std::wstring Short = std::wstring(ShortPath).substr(std::wstring(ShortPath).rfind(L'\\') + 1);
    ASSERT_NE(Short, Case.Name) << "the system makes no short names here";
    const std::string Expected = Ansi(Case.InsideCodePage == CodePage ? Case.Name : Short);
    for (const auto& [What, Stored] : StoredForEveryAlias(Tree.Root() + Expected)) {
      EXPECT_EQ(Stored, Expected + ",2") << What;
      const std::string StoredName = Tree.Root() + Stored.substr(0, Stored.rfind(','));
      EXPECT_EQ(FileIdentity(CreateFileA(StoredName.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr)),
                Listed) << What;
    }
  }
}

// A device opens no file to read (a serial port's read would wait for data), so it lists nothing
// and the chosen icon stays.
TEST_F(DefaultIconDialog, ADeviceNameListsNothingAndKeepsTheChosenIcon) {
  Load(kIconLibrary);
  SelectRow(Form->lvFileIcons, 2);
  for (const char* Device : {"CON", "NUL", "PRN", "LPT1", "CONIN$", "AUX", "COM1"}) {
    Type(Form->edtFileName, Device);
    Form->edtFileNameExit(Form->edtFileName);
    EXPECT_EQ(ItemData(*Form), (std::vector<intptr_t>{0, 1, 2, 3})) << Device;
    EXPECT_EQ(Form->SelectedIconIndex(), 2) << Device;
  }
  EXPECT_TRUE(Fake.MessageBoxes.empty());
}

// Another program holds a file open. Without sharing: the load says why the file cannot be read,
// and the list and the chosen icon stay. Writing it while sharing reading: its icons are listed.
TEST_F(DefaultIconDialog, AFileHeldOpenElsewhereSaysWhyAndKeepsTheListAndTheChoice) {
  TempTree Tree;
  const std::string Library = Tree.Path("Held.dll");
  ASSERT_TRUE(CopyFileA(kIconLibrary.c_str(), Library.c_str(), FALSE));
  // Held without sharing, and written sharing reading: neither can be read as the system reads icons.
  for (const DWORD Sharing : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
    Fake.MessageBoxes.clear();
    Load(kIconFile);
    Load(kIconLibrary);
    SelectRow(Form->lvFileIcons, 2);
    ScopedFileHandle Held(CreateFileA(Library.c_str(), GENERIC_READ | GENERIC_WRITE, Sharing, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(Held);
    Type(Form->edtFileName, Library);
    Form->edtFileNameExit(Form->edtFileName);
    EXPECT_EQ(ItemData(*Form), (std::vector<intptr_t>{0, 1, 2, 3})) << Sharing;
    EXPECT_EQ(Form->SelectedIconIndex(), 2) << Sharing;
    ASSERT_EQ(Fake.MessageBoxes.size(), 1u) << Sharing;
    EXPECT_EQ(Fake.MessageBoxes[0].Text, SysErrorMessage(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Fake.MessageBoxes[0].Flags, static_cast<UINT>(MB_ICONERROR | MB_OK));
    Form->edtFileNameExit(Form->edtFileName);
    EXPECT_EQ(Fake.MessageBoxes.size(), 1u) << "said once, not again at every leaving of the box";
  }
}

// With no icon chosen, a typed name of the file is stored as its long name; a name of no file
// loses only its trailing blanks.
TEST(DefaultIconEditor, OkStoresATypedOverlayIconFileAsItsLongNameOrTrimmed) {
  std::vector<std::pair<std::string, std::string>> Cases = {{"missing.dll  ", "missing.dll"}};
  for (const std::string& Alias : AliasesOf(kIconLibrary)) Cases.emplace_back(Alias, ExtractFileName(kIconLibrary));
  for (const auto& [Typed, Expected] : Cases) {
    TObjectPtr<TNxOverlayIcon> Overlay(TNxOverlayIcon::Create(nullptr));
    TCountingDesigner Designer;
    TFakeUIServices Fake;
    TIdePropertyEditorPtr Editor = MakePropertyEditor("TNxOverlayIcon", "IconFile", &Designer, Overlay.get());
    Fake.OnModal<TNxShellFolderDefaultIcon>([&](TNxShellFolderDefaultIcon& F) {
      Type(F.edtFileName, Typed);
      ClickButton(F.btnOK);
    });
    EXPECT_TRUE(Editor->Edit());
    EXPECT_EQ(Overlay->IconFile(), Expected) << Typed;
    EXPECT_EQ(Overlay->IconIndex(), -1) << Typed;
  }
}

TEST(DefaultIconDialogModal, RunsModallyAndCloses) {
  TObjectPtr<TNxShellFolderDefaultIcon> Form(TNxShellFolderDefaultIcon::Create(Application));
  bool WatchdogFired = false;
  TModalResult Result = RunRealModal(
      *Form,
      [](TCustomForm& F) {
        auto& Dialog = static_cast<TNxShellFolderDefaultIcon&>(F);
        Dialog.edtFileName->SetText(kIconLibrary);
        PostMessageA(Dialog.btnCancel->Handle(), BM_CLICK, 0, 0);
      },
      WatchdogFired);
  EXPECT_FALSE(WatchdogFired);
  EXPECT_EQ(Result, mrCancel);
}

}  // namespace
