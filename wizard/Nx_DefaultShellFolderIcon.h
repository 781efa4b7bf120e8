// The object inspector's editor of an icon inside a file: a shell folder's "DefaultIcon" (the
// registry's "file,index" form, "shell32.dll,3") and an overlay icon's "IconFile" with its
// IconIndex. Its dialog ("Default Shell folder Icon") shows every icon of the file named in the
// edit box - typed and confirmed with Enter or by leaving the box, or chosen with "Browse..." - and
// stores the listed file's name without its folder (the shell finds it through the search path)
// with the index of the icon selected: the list's file, not a name typed since that lists nothing,
// always under its own long name, whatever alias the box shows ("C:/x/a.dll", "a.dll.", "a.dll\.",
// "x\..\a.dll", a short or "\\?\" name), or under its short name where the long name's ANSI form
// opens another file or none. Only files on a disk are read: a device name (CON, NUL, COM1, ...)
// lists nothing. A file that cannot be read as the system reads icons (another program holds it
// without sharing, or writes it) says why, and the list and the icon chosen stay.
//
// Loading lets pending messages through after each icon, so a large file keeps the dialog alive. A
// load asked for meanwhile (Enter, Browse, leaving the box) starts it over with the new name; closing
// the dialog ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/ComCtrls.h"
#include "classlib/Dialogs.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/ImgList.h"
#include "classlib/StdCtrls.h"
#include "ide/DesignEditors.h"

// Whether a file that gives no icon is still one that could hold icons: an executable or library
// ("MZ") or an icon file (00 00 01 00). Head is the file's first bytes.
bool IsIconContainerHead(const uint8_t* Head, size_t Size);

class TNxShellFolderDefaultIcon : public TForm {
  VD_CLASS(TNxShellFolderDefaultIcon, TForm);

public:
  using TForm::TForm;
  // The file-name box keeps Enter for itself (loading), Escape still cancels.
  void AfterConstruction() override;

  TLabel* Label1 = nullptr;
  TEdit* edtFileName = nullptr;
  TButton* btnBrowse = nullptr;
  TLabel* Label2 = nullptr;
  TListView* lvFileIcons = nullptr;
  TBevel* Bevel1 = nullptr;
  TStaticText* StaticText1 = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TImageList* ImageList = nullptr;

  // The icons of the file named in edtFileName: nothing when it names no file on a disk (none at
  // all, a folder or a device); the system's reason in a message box when the file cannot be read,
  // the list as it was; otherwise one item per icon, the item's data its index in the file. A file
  // that holds no icon and is no executable, library or icon file gives the message "Invalid icon
  // file.". Loading the file listed again keeps the icon selected.
  void LoadIcons();
  // The index in the file of the icon selected, -1 with none.
  int SelectedIconIndex() const;
  // The full name of the file whose icons are listed, ending in its long name (its short name where
  // the long name's ANSI form opens another file or none); "" before the first load.
  const std::string& ListedFileName() const { return FListedFileName; }
  // Whether the box names the file listed (by another name too: a relative, short or "\\?\"
  // name, in other case, with trailing blanks).
  bool NamesListedFile() const;

  // Asks for a file; loads the name in the box whether or not one was chosen, once the current
  // directory, which the system dialog may change, is back as it was: a relative name means what it
  // meant before.
  void btnBrowseClick(TObject* Sender);
  // Loads only when the box names another file than the one last loaded or found unreadable, so
  // leaving it for OK or for the list keeps the icon chosen and says no reason twice.
  void edtFileNameExit(TObject* Sender);
  void edtFileNameKeyPress(TObject* Sender, char& Key);
  // Nothing: the button's result closes the dialog.
  void btnOKClick(TObject* Sender);

protected:
  ~TNxShellFolderDefaultIcon() override = default;

private:
  void FileNameWndProc(TMessage& Message);
  // One pass over the file; returns early when a new load was asked for or the dialog closes.
  void LoadIconsOnce();
  bool Closing() const;

  TWndMethod FFileNameWndProc;
  bool FLoading = false;
  bool FReload = false;
  std::string FListedFileName;  // full name of the file the list was last loaded from (ListedFileName)
  std::string FTriedFileName;   // full name of the file a load last opened or could not read
  int FReselectIndex = -1;      // the icon to select again once the reload reaches it
};

class TNxShellFolderDefaultIconProperty : public TPropertyEditor {
  VD_CLASS(TNxShellFolderDefaultIconProperty, TPropertyEditor);

public:
  TPropertyAttributes GetAttributes() override;
  // A shell folder's DefaultIcon, an overlay icon's IconFile; "" for anything else.
  std::string GetValue() override;
  // The dialog (empty at start); OK stores the icon selected, or none.
  void Edit() override;
};

// Registers TNxShellFolderDefaultIconProperty for the string properties "DefaultIcon" of
// TNxCustomShellFolder and "IconFile" of TNxOverlayIcon.
void Nx_DefaultShellFolderIcon_DoRegister();
