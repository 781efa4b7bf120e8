// ide-host.exe with the three plug-in builds, each run a process of its own: the expert list, an IDE
// without the core package or with ones it cannot load (all or one of them), the four wizards in the
// Pascal IDE and in the C++ IDE (the host copied as bcb.exe), and the command line's failures.
#include <windows.h>

#include <gtest/gtest.h>

#include "classlib/SysUtils.h"
#include "tests/support/RunProgram.h"
#include "tests/wizard/WizardTestSupport.h"

namespace {

// This test's build and the other one, in the host's words: each host names its own build and the
// other build's library (OTHER_ARCH_LIBRARY) it cannot load.
#ifdef _WIN64
#define THIS_BUILD "64-bit (x86_64)"
// In a 64-bit test these expand to "64-bit (x86_64)" for THIS_BUILD and "32-bit (i686)" for
// OTHER_BUILD, and the preprocessor joins them to the literals around them. For example, "it is a
// " OTHER_BUILD " library" becomes "it is a 32-bit (i686) library".
#define OTHER_BUILD "32-bit (i686)"
#else
// The 32-bit test swaps the two texts, so one expected message holds for both builds.
#define THIS_BUILD "32-bit (i686)"
#define OTHER_BUILD "64-bit (x86_64)"
#endif

// A folder with the host under a name of the test's choice, ide-design.dll and (or not) the core
// packages: an installed IDE.
class THostFolder {
public:
  explicit THostFolder(const std::string& ExeName, bool WithCorePackages = true) : FExe(FTree.Path(ExeName)) {
    // The copy takes ExeName, not the built file's name, because the host decides its language
    // from its own file name (see TheHostsFileNameDecidesTheLanguage).
    Copy(IDE_HOST_EXE, FExe);
    Copy(IDE_DESIGN_DLL, FTree.Path("ide-design.dll"));
    // Without the core packages, the folder holds only the host and ide-design.dll. Tests then add
    // broken packages, or folders of the same names, through Add and AddFolder.
    if (WithCorePackages) {
      Copy(CORE_IDE70_BPL, FTree.Path("CoreIde70.bpl"));
      Copy(CORE_IDE60_BPL, FTree.Path("CoreIde60.bpl"));
    }
  }
  // Puts a library into the folder under the name given.
  void Add(const std::string& UnixPath, const std::string& Name) const { Copy(UnixPath, FTree.Path(Name)); }
  // Puts a folder where a library would be.
  void AddFolder(const std::string& Name) const { FTree.Dir(Name); }
  // Runs the host in its own folder.
  TProgramRun Run(const std::string& Arguments) const {
    // Only the program path is quoted here, so each caller quotes its own argument values that may
    // hold blanks.
    return RunProgram("\"" + FExe + "\" " + Arguments, FTree.Root());
  }

private:
  // ASSERT_TRUE in a void helper returns only from Copy, so the test goes on with a fatal failure
  // recorded. CopyFileA with FALSE overwrites an existing target, so Add can replace a file
  // already in the folder.
  static void Copy(const std::string& UnixPath, const std::string& To) {
    ASSERT_TRUE(CopyFileA(WindowsPathOfUnix(UnixPath).c_str(), To.c_str(), FALSE)) << UnixPath;
  }
  TempTree FTree;
  std::string FExe;
};

// The option turns a Unix-style build path into a quoted Windows path, e.g. --plugin
// "C:\...\plugin.dll".
std::string Plugin(const char* UnixPath) { return "--plugin \"" + WindowsPathOfUnix(UnixPath) + "\""; }

// These are the exact output lines of --list: five tab-separated expert lines, sixteen property or
// component editor lines, and a closing line saying that no experts are left after unload. Tests
// that expect no experts drop every line beginning "expert\t" and keep the other 17.
const std::vector<std::string> kExpertLines{
    "expert\tNxAboutExpert\tstyle=0\tstate=1\tpage=New\tmenu=About &Nacre+",
    "expert\tShellExtension Module\tstyle=1\tstate=0\tpage=Shell Extensions\tmenu=",
    "expert\tShellExtension Permanent Module\tstyle=1\tstate=0\tpage=Shell Extensions\tmenu=",
    "expert\tShellExtension ShellView Form\tstyle=1\tstate=0\tpage=Shell Extensions\tmenu=",
    "expert\tPropetySheet Form \tstyle=1\tstate=0\tpage=Shell Extensions\tmenu=",
    "property\tTStrings\tTNxShellPropSheetExt\tPropertySheets\tTNxSPSFormsClassesProperty",
    "property\tstring\tTNxBaseShellObject\tCLSID\tTClsIdPropertyEditor",
    "component\tTNxIconList\tTNxIconListEditor",
    "property\tstring\tTNxCustomShellFolder\tDefaultIcon\tTNxShellFolderDefaultIconProperty",
    "property\tstring\tTNxOverlayIcon\tIconFile\tTNxShellFolderDefaultIconProperty",
    "property\tstring\tTNxCustomShellCommandsEditor\tAnotherCommands\tTNxShellCommandsPropertyEditor",
    "component\tTNxSimpleTreeProvider\tTNxSimpleTreeProviderEditor",
    "property\tstring\tTNxFormShellView\tShellViewFormClass\tTNxShellViewFormPropEdit",
    "property\tTStrings\tTNxFileFolder\tActivationVerbs\tTNxActivationVerbsProperty",
    "property\tinteger\tTNxNamespaceDetails\tDefSortingColumn\tTNxNamespaceColumnsList",
    "property\tinteger\tTNxNamespaceDetails\tDefDisplayColumn\tTNxNamespaceColumnsList",
    "property\tinteger\tTNxNamespaceCommonColumns\tColumnName\tTNxNamespaceCommonColumnsList",
    "property\tinteger\tTNxNamespaceCommonColumns\tColumnSize\tTNxNamespaceCommonColumnsList",
    "property\tinteger\tTNxNamespaceCommonColumns\tColumnType\tTNxNamespaceCommonColumnsList",
    "property\tinteger\tTNxNamespaceCommonColumns\tColumnModified\tTNxNamespaceCommonColumnsList",
    "property\tinteger\tTNxNamespaceCommonColumns\tColumnAttributes\tTNxNamespaceCommonColumnsList",
    "unloaded\texperts=0"};

// One folder serves all three plug-in builds. Each run is a separate process, and each must give
// the same 22 lines and exit code 0.
TEST(IdeHost, ListsTheFiveExpertsAndTheEditorsOfEachBuildAndTakesThemBackAtUnload) {
  THostFolder Host("ide-host.exe");
  for (const char* Dll : {PLUGIN_D7, PLUGIN_D6, PLUGIN_C6}) {
    const TProgramRun Run = Host.Run(Plugin(Dll) + " --list");
    EXPECT_EQ(Run.ExitCode, 0u) << Dll;
    EXPECT_EQ(Run.Lines, kExpertLines) << Dll;
  }
}

TEST(IdeHost, AnIdeWithoutTheCorePackageListsNoExpertsButTheEditors) {
  THostFolder Host("ide-host.exe", false);
  const TProgramRun Run = Host.Run(Plugin(PLUGIN_D7) + " --list");
  EXPECT_EQ(Run.ExitCode, 0u);
  std::vector<std::string> Expected;
  for (const std::string& Line : kExpertLines)
    if (Line.rfind("expert\t", 0) != 0) Expected.push_back(Line);
  EXPECT_EQ(Run.Lines, Expected);
}

// A project folder that holds Project1.dpr, Unit1.<ext> and Unit2.dfm.
struct TProjectFolder {
  // Each TProjectFolder owns its own temporary tree. With Unit1 and Unit2 already taken, the tests
  // expect each wizard to write Unit3.
  TempTree Tree;
  explicit TProjectFolder(const char* UnitExtension) {
    Tree.File("Project1.dpr");
    Tree.File(std::string("Unit1") + UnitExtension);
    Tree.File("Unit2.dfm");
  }
  // Run is filled through the out parameter before Text() is read, so the call can sit inside
  // SCOPED_TRACE and still leave the result for the checks that follow.
  std::string RunWizard(const THostFolder& Host, const char* Dll, const std::string& Expert, TProgramRun& Run) const {
    Run = Host.Run(Plugin(Dll) + " --project \"" + Tree.Path("Project1.dpr") + "\" --run \"" + Expert + "\"");
    return Run.Text();
  }
};

TEST(IdeHost, EachWizardWritesUnit3InThePascalAndInTheCppIde) {
  const struct {
    const char* Host;
    const char* Dll;
    const char* UnitExtension;
    std::vector<const char*> Written;
  } Ides[] = {{"ide-host.exe", PLUGIN_D7, ".pas", {".pas"}}, {"bcb.exe", PLUGIN_C6, ".cpp", {".cpp", ".h"}}};
  for (const auto& Ide : Ides) {
    THostFolder Host(Ide.Host);
    for (const TWizardCase& Case : kWizardCases) {
      // A fresh project for every wizard case keeps one case's Unit3 from moving the next case to
      // Unit4.
      TProjectFolder Project(Ide.UnitExtension);
      TProgramRun Run;
      // The wizard runs while the trace argument is evaluated, so every failure below carries the
      // host's name and the run's full output.
      SCOPED_TRACE(std::string(Ide.Host) + ": " + Project.RunWizard(Host, Ide.Dll, Case.ExpertName, Run));
      EXPECT_EQ(Run.ExitCode, 0u);
      std::vector<std::string> Lines;
      for (const char* Extension : Ide.Written) {
        const std::string File = Project.Tree.Path(std::string("Unit3") + Extension);
        Lines.push_back("wrote\t" + File);
        EXPECT_EQ(ReadBytes(File), Golden(Case.Ancestor, Extension)) << File;
      }
      // Comparing the whole vector also rejects any extra output line beyond the expected "wrote"
      // lines.
      EXPECT_EQ(Run.Lines, Lines);
    }
  }
  THostFolder Host("ide-host.exe");
  TProjectFolder Project(".pas");
  TProgramRun Run;
  // Only the shell-view form is checked for the version-6 build. Its Unit3.pas must match the same
  // golden file as the version-7 build's.
  Project.RunWizard(Host, PLUGIN_D6, "ShellExtension ShellView Form", Run);
  EXPECT_EQ(ReadBytes(Project.Tree.Path("Unit3.pas")), Golden("NxShellViewForm", ".pas"))
      << "the version-6 build's shell-view unit is the version-7 build's";
}

TEST(IdeHost, TheHostsFileNameDecidesTheLanguage) {
  // The name is matched without regard to case: "BCB.EXE" selects C++ and writes Unit1.cpp.
  // "xbcb.exe" is not taken as bcb, so it stays Pascal and writes Unit1.pas. The project is empty,
  // so the first unit is Unit1.
  for (const auto& [ExeName, Written] : {std::pair{"BCB.EXE", "Unit1.cpp"}, std::pair{"xbcb.exe", "Unit1.pas"}}) {
    THostFolder Host(ExeName);
    TempTree Project;
    TProgramRun Run = Host.Run(Plugin(PLUGIN_D7) + " --project \"" + Project.File("P.dpr") +
                               "\" --run \"ShellExtension Module\"");
    EXPECT_EQ(Run.ExitCode, 0u) << ExeName;
    // at(0) throws instead of reading past the end when the run printed nothing, and gtest reports
    // that as a failure.
    EXPECT_EQ(Run.Lines.at(0), "wrote\t" + Project.Path(Written)) << ExeName;
  }
}

TEST(IdeHost, TheAboutEntryWritesNothingAndFailuresEndInExitCodes) {
  THostFolder Host("ide-host.exe");
  TempTree Project;
  Project.File("P.dpr");
  // The about entry has style=0 and a menu text rather than a gallery page. Running it must
  // succeed without any output line.
  TProgramRun About = Host.Run(Plugin(PLUGIN_D7) + " --project \"" + Project.Path("P.dpr") + "\" --run NxAboutExpert");
  EXPECT_EQ(About.ExitCode, 0u);
  EXPECT_TRUE(About.Lines.empty()) << About.Text();

  // A folder named Unit1.pas takes the name the module wizard would write, so writing fails with
  // "already exists".
  Project.Dir("Unit1.pas");  // a folder holds the name
  TProgramRun Unwritable =
      Host.Run(Plugin(PLUGIN_D7) + " --project \"" + Project.Path("P.dpr") + "\" --run \"ShellExtension Module\"");
  EXPECT_EQ(Unwritable.ExitCode, 1u);
  EXPECT_EQ(Unwritable.Lines, std::vector<std::string>{"error\tCannot write " + Project.Path("Unit1.pas") +
                                                           ": the file already exists"});

  TProgramRun Unknown = Host.Run(Plugin(PLUGIN_D7) + " --project \"" + Project.Path("P.dpr") + "\" --run Nobody");
  EXPECT_EQ(Unknown.ExitCode, 1u);
  EXPECT_EQ(Unknown.Lines, std::vector<std::string>{"error\tno expert named \"Nobody\""});

  EXPECT_EQ(Host.Run("--list").ExitCode, 2u) << "no plug-in";
}

TEST(IdeHost, APluginThatCannotBeLoadedOrHasNoInitExpertsEndsInOneErrorInWords) {
  THostFolder Host("ide-host.exe");
  TempTree Folder;
  // Four ways loading can fail. A missing file, a folder named like a DLL, a text file with the
  // contents "no library", and the other architecture's library each need their own reason.
  // ExcludeTrailingBackslash makes the folder's path end without a backslash, both as passed and
  // as expected.
  const std::pair<std::string, std::string> Cases[] = {
      {Folder.Path("missing.dll"), "the file does not exist"},
      {ExcludeTrailingBackslash(Folder.Dir("folder.dll")), "it is a folder, not a library"},
      {Folder.File("notes.dll", "no library"), "it is not a DLL for this " THIS_BUILD " ide-host.exe"},
      {WindowsPathOfUnix(OTHER_ARCH_LIBRARY), "it is a " OTHER_BUILD " library and this ide-host.exe is the "
                                              THIS_BUILD " build: load the plug-in's " THIS_BUILD " build"}};
  // Each case must end in exit code 1 with exactly one line, "error\tcannot load <path>:
  // <reason>".
  for (const auto& [Dll, Why] : Cases) {
    const TProgramRun Run = Host.Run("--plugin \"" + Dll + "\" --list");
    EXPECT_EQ(Run.ExitCode, 1u) << Dll;
    EXPECT_EQ(Run.Lines, std::vector<std::string>{"error\tcannot load " + Dll + ": " + Why});
  }
  // TEST_ICONS_DLL loads as a library but lacks the InitExperts entry. That is reported as its own
  // error, here through --run.
  const std::string NoPlugin = WindowsPathOfUnix(TEST_ICONS_DLL);
  const TProgramRun Run = Host.Run("--plugin \"" + NoPlugin + "\" --project \"" + Folder.File("P.dpr") +
                                   "\" --run \"ShellExtension Module\"");
  EXPECT_EQ(Run.ExitCode, 1u);
  EXPECT_EQ(Run.Lines, std::vector<std::string>{"error\t" + NoPlugin + " has no InitExperts: it is no plug-in of this IDE"});
}

TEST(IdeHost, AWrongCommandLineOrProjectSaysWhatWasWrongAndHelpIsNoError) {
  // The host is named bcb.exe, so the usage text and the error prefix both show that name rather
  // than ide-host.exe.
  THostFolder Host("bcb.exe");
  const std::vector<std::string> Usage{
      "usage: bcb.exe --plugin <dll> --list",
      "       bcb.exe --plugin <dll> --project <project file> --run \"<expert name>\"", "       bcb.exe --help"};
  const TProgramRun Help = Host.Run("--help");
  EXPECT_EQ(Help.ExitCode, 0u);
  EXPECT_EQ(Help.Lines, Usage);

  TempTree Project;
  Project.Dir("Sources");
  const std::string Folder = Project.Path("Sources");
  const std::pair<std::string, std::string> Cases[] = {
      {"--list --verbose", "unknown option \"--verbose\""},
      {"--list --plugin", "--plugin needs a value"},
      {Plugin(PLUGIN_C6) + " --list --run NxAboutExpert", "--list and --run cannot go together"},
      {Plugin(PLUGIN_C6) + " --run NxAboutExpert", "--run needs --project <project file>"},
      {Plugin(PLUGIN_C6) + " --project \"" + Project.Path("P.bpr") + "\" --run \"\"", "--run needs a value"},
      {Plugin(PLUGIN_C6) + " --list --project \"" + Folder + "\"",
       "the project \"" + Folder + "\" is a folder, not a project file"},
      {Plugin(PLUGIN_C6) + " --project \"" + Project.Path("P.bpr") + "\" --run \"ShellExtension Module\"",
       "the project file \"" + Project.Path("P.bpr") + "\" does not exist"}};
  for (const auto& [Arguments, Wrong] : Cases) {
    const TProgramRun Run = Host.Run(Arguments);
    EXPECT_EQ(Run.ExitCode, 2u) << Arguments;
    // The assertion stops this test before Lines[0] could be read from an empty vector.
    ASSERT_FALSE(Run.Lines.empty()) << Arguments;
    EXPECT_EQ(Run.Lines[0], "bcb.exe: " + Wrong);
    const std::vector<std::string> After(Run.Lines.begin() + 1, Run.Lines.end());
    // Only messages beginning "the project" come without the usage lines.
    EXPECT_EQ(After, Wrong.rfind("the project", 0) == 0 ? std::vector<std::string>{} : Usage) << Arguments;
  }
  // The P.bpr cases point into this folder, so no wizard may have written a unit there.
  EXPECT_FALSE(FileExists(Project.Path("Unit1.cpp"))) << "nothing written without a project";
}

TEST(IdeHost, RunInAnIdeWithoutTheCorePackageSaysItIsMissing) {
  THostFolder Host("ide-host.exe", false);
  TempTree Project;
  const TProgramRun Run = Host.Run(Plugin(PLUGIN_D7) + " --project \"" + Project.File("P.dpr") +
                                   "\" --run \"ShellExtension Module\"");
  // Unlike --list (AnIdeWithoutTheCorePackageListsNoExpertsButTheEditors), --run without any core
  // package fails with exit code 1.
  EXPECT_EQ(Run.ExitCode, 1u);
  EXPECT_EQ(Run.Lines, std::vector<std::string>{"error\tthe IDE's core package is missing (CoreIde70.bpl or "
                                                "CoreIde60.bpl beside ide-host.exe), so no expert can run"});
}

TEST(IdeHost, RunWithCorePackagesThatCannotBeLoadedSaysWhy) {
  THostFolder Host("ide-host.exe", false);
  // The two packages fail in different ways. The message gives each reason, CoreIde70.bpl first
  // and then CoreIde60.bpl, separated by "; ".
  Host.Add(OTHER_ARCH_LIBRARY, "CoreIde70.bpl");
  Host.Add(TEST_ICONS_DLL, "CoreIde60.bpl");
  TempTree Project;
  const TProgramRun Run = Host.Run(Plugin(PLUGIN_D7) + " --project \"" + Project.File("P.dpr") +
                                   "\" --run \"ShellExtension Module\"");
  EXPECT_EQ(Run.ExitCode, 1u);
  EXPECT_EQ(Run.Lines, std::vector<std::string>{
                           "error\tthe IDE's core package cannot be loaded (CoreIde70.bpl beside ide-host.exe: it is "
                           "a " OTHER_BUILD " library and this ide-host.exe is the " THIS_BUILD " build: install the "
                           "core package's " THIS_BUILD " build; CoreIde60.bpl beside ide-host.exe: it has no expert "
                           "services: it is no core package of this IDE), so no expert can run"});
}

// CoreIde70.bpl, which the version-7 plug-in binds, is the other build's; CoreIde60.bpl is sound.
class THostWithoutItsCorePackage : public THostFolder {
public:
  // Only CoreIde70.bpl is broken here, while CoreIde60.bpl is the sound package, so one core
  // package loads.
  THostWithoutItsCorePackage() : THostFolder("ide-host.exe", false) {
    Add(OTHER_ARCH_LIBRARY, "CoreIde70.bpl");
    Add(CORE_IDE60_BPL, "CoreIde60.bpl");
  }
  // kWhy is shared by two tests, so the --run and --list messages cannot drift apart.
  static constexpr const char* kWhy =
      "the IDE's core package cannot be loaded (CoreIde70.bpl beside ide-host.exe: it is a " OTHER_BUILD " library "
      "and this ide-host.exe is the " THIS_BUILD " build: install the core package's " THIS_BUILD " build)";
};

// The core package the expert would have gone to is said first, not that the name is wrong.
TEST(IdeHost, RunOfAnExpertWhoseCorePackageCannotBeLoadedOrIsMissingWhileTheOtherLoadsSaysWhy) {
  THostWithoutItsCorePackage Host;
  TempTree Project;
  const std::string Arguments =
      Plugin(PLUGIN_D7) + " --project \"" + Project.File("P.dpr") + "\" --run \"ShellExtension Module\"";
  const TProgramRun Run = Host.Run(Arguments);
  EXPECT_EQ(Run.ExitCode, 1u);
  // The expected line gives CoreIde70.bpl's failure first and then adds that the loaded
  // CoreIde60.bpl has no expert of that name.
  EXPECT_EQ(Run.Lines, std::vector<std::string>{std::string("error\t") + THostWithoutItsCorePackage::kWhy +
                                                ", and the one loaded has no expert named \"ShellExtension Module\""});

  // With CoreIde70.bpl simply absent, the same run must report it as missing, beside the same note
  // about the loaded package.
  THostFolder Without70("ide-host.exe", false);
  Without70.Add(CORE_IDE60_BPL, "CoreIde60.bpl");
  const TProgramRun Missing = Without70.Run(Arguments);
  EXPECT_EQ(Missing.ExitCode, 1u);
  EXPECT_EQ(Missing.Lines, std::vector<std::string>{"error\tthe IDE's core package CoreIde70.bpl is missing (not "
                                                    "beside ide-host.exe), and the one loaded has no expert named "
                                                    "\"ShellExtension Module\""});
}

// A folder of a core package's name is no missing package: it is named, and the list fails.
TEST(IdeHost, AFolderWhereACorePackageShouldBeIsNamedAndFailsTheList) {
  // Each case puts a folder under one package's name and the sound other package under the other
  // name. For example, a folder CoreIde70.bpl goes with CORE_IDE60_BPL copied as CoreIde60.bpl.
  const std::pair<std::string, const char*> Cases[] = {{"CoreIde70.bpl", CORE_IDE60_BPL},
                                                       {"CoreIde60.bpl", CORE_IDE70_BPL}};
  for (const auto& [Folder, Other] : Cases) {
    THostFolder Host("ide-host.exe", false);
    Host.AddFolder(Folder);
    Host.Add(Other, Folder == "CoreIde70.bpl" ? "CoreIde60.bpl" : "CoreIde70.bpl");
    const TProgramRun Run = Host.Run(Plugin(PLUGIN_D7) + " --list");
    EXPECT_EQ(Run.ExitCode, 1u) << Folder;
    ASSERT_FALSE(Run.Lines.empty()) << Folder;
    // Only the first line is fixed, because the list goes on after the error.
    EXPECT_EQ(Run.Lines[0], "error\tthe IDE's core package cannot be loaded (" + Folder +
                                " beside ide-host.exe: it is a folder, not a library)");
  }
}

TEST(IdeHost, ListWithACorePackageThatCannotBeLoadedListsTheRestAndFails) {
  THostWithoutItsCorePackage Host;
  const TProgramRun Run = Host.Run(Plugin(PLUGIN_D7) + " --list");
  EXPECT_EQ(Run.ExitCode, 1u);
  // The error line comes first, then only the editor lines, because the expert lines are dropped.
  // Exit code 1 marks the list as failed.
  std::vector<std::string> Expected{"error\t" + std::string(THostWithoutItsCorePackage::kWhy)};  // on stderr
  for (const std::string& Line : kExpertLines)
    if (Line.rfind("expert\t", 0) != 0) Expected.push_back(Line);
  EXPECT_EQ(Run.Lines, Expected);
}

}  // namespace
