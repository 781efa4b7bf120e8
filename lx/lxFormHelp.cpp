/*
 * Provides "What's This" help for a form: the caption button, a system-menu item, a linked menu
 * item or toolbar button, or SC_CONTEXTHELP puts the form into help mode, and the next left click
 * shows the long hint of the control under the cursor in a topmost popup drawn into a bitmap. A
 * thread-local mouse hook catches right-button releases over controls; when help will be offered
 * it swallows the release and posts LXM_WHATSTHISRBUTTONUP, which AfterWndProc turns into the
 * What's This menu or the popup. TlxFormHelp keeps free-notification links to every component it
 * refers to and drops a link only when no field still refers to that component. ShowHelpPopup
 * closes the thread's current popup (t_Popup) before opening another; a popup closes on focus
 * loss, keys, clicks or its timer, and defers closing while its copy menu is tracked.
 */
#include "lx/lxFormHelp.h"

#include <algorithm>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "classlib/UnitInit.h"
#include "lx/lxGdiHandles.h"
#include "lx/lxPropUtils.h"
#include "lx/lxRichTextUtils.h"
#include "lx/lxUtils.h"

namespace {

// The right-click help and the popup of one thread.
thread_local HHOOK t_Hook = nullptr;
// The form help whose HookRightButtonUp the hook calls; only the first form help to install the
// hook on a thread becomes its owner.
thread_local TlxFormHelp* t_HookOwner = nullptr;
// The popup currently open on this thread: set by THelpWindow::Open and cleared by the popup's
// destructor.
thread_local THelpWindow* t_Popup = nullptr;

// Default timer function behind g_SetTimer; SetPopupTimerFunc can replace it.
UINT_PTR WINAPI SystemSetTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Func) {
  return SetTimer(Wnd, Id, Elapse, Func);
}
lxformhelp_detail::TSetTimerFunc g_SetTimer = &SystemSetTimer;

// The range 40 to 1000 matches the clamp in SetPopupWidth.
const TTypeInfo* PopupWidthTypeInfo() {
  static const TTypeInfo Info = MakeOrdTypeInfo(tkInteger, "TlxFormHelpPopupWidth", 40, 1000);
  return &Info;
}

// Runs for every mouse message of the thread. Only right-button releases outside a menu loop reach
// the owner, and exceptions are caught here so they never cross back into the system.
LRESULT CALLBACK HelpMouseHook(int Code, WPARAM WParam, LPARAM LParam) {
  bool Swallow = false;
  try {
    TlxFormHelp* Owner = t_HookOwner;
    if (Code == HC_ACTION && WParam == WM_RBUTTONUP && Owner && !Owner->InMenuLoop()) {
      const auto* Info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(LParam);
      Swallow = Owner->HookRightButtonUp(Info->pt);
    }
  } catch (...) {
    // Nothing of the right-click help may disturb the mouse.
  }
  // The next hook is called even when the message is swallowed, so other hooks in the chain still
  // see it; only the return value changes.
  LRESULT Next = CallNextHookEx(t_Hook, Code, WParam, LParam);
  // When help will be offered the control gets no button-up of its own: its own context menu (an
  // edit's) would otherwise open first and keep the What's This menu from showing.
  return Swallow ? 1 : Next;
}

// A second form help on the same thread gets no hook while another one holds it.
void InstallMouseHook(TlxFormHelp* Owner) {
  if (t_Hook) return;
  t_HookOwner = Owner;
  t_Hook = SetWindowsHookExA(WH_MOUSE, &HelpMouseHook, nullptr, GetCurrentThreadId());
  // A failed install leaves no owner, so a later enable can try again.
  if (t_Hook == nullptr) t_HookOwner = nullptr;
}

// Only the owner can remove the hook; a call from any other form help is ignored.
void RemoveMouseHook(TlxFormHelp* Owner) {
  if (t_Hook == nullptr || t_HookOwner != Owner) return;
  UnhookWindowsHookEx(t_Hook);
  t_Hook = nullptr;
  t_HookOwner = nullptr;
}

void lxFormHelpInitialize() { RegisterClass(ClassOf<TlxFormHelp>()); }
// Closes any popup still open on the finalizing thread.
void lxFormHelpFinalize() {
  if (t_Popup) t_Popup->Close();
}
const TUnitRegistration kUnit(urLxLibrary + 70, {"lxFormHelp", &lxFormHelpInitialize, &lxFormHelpFinalize});

}  // namespace

// ---- Helpers for tests --------------------------------------------------------------------------

namespace lxformhelp_detail {

THelpWindow* CurrentPopup() noexcept { return t_Popup; }
HHOOK MouseHook() noexcept { return t_Hook; }
TlxFormHelp* MouseHookOwner() noexcept { return t_HookOwner; }

// A null Func restores the system timer; the previous function is returned so a caller can put it
// back.
TSetTimerFunc SetPopupTimerFunc(TSetTimerFunc Func) noexcept {
  TSetTimerFunc Old = g_SetTimer;
  g_SetTimer = Func ? Func : &SystemSetTimer;
  return Old;
}

// ModalResult 1, 2, 6 and 7 are checked first; otherwise the caption is searched case-sensitively,
// so a button with ModalResult 0 and caption "&Apply" gets the apply text. Empty when nothing
// matches.
std::string StandardButtonHelp(int ModalResult, const std::string& Caption) {
  switch (ModalResult) {
    case 1: return "Closes the dialog box and saves any changes you have made.";
    case 2: return "Closes the dialog box without saving any changes you have made.";
    case 6:
      return "Closes the dialog box and confirms the question with affirmative response (i.e: allows to perform "
             "requested action).";
    case 7:
      return "Closes the dialog box without confirmation of the question. (Negative response, i.e: disallow to "
             "perform requested action.)";
  }
  if (Caption.find("Apply") != std::string::npos)
    return "Saves all the changes you have made without closing the dialog box.";
  if (Caption.find("Help") != std::string::npos) return "Click to display an overview of the dialog box.";
  return {};
}

// Every word of Text on a line of its own (a paragraph's leading blanks stay with its first word).
static std::string OneWordPerLine(const std::string& Text) {
  // Example: "ab  cd" gives "ab\ncd", and "  ab cd" gives "  ab\ncd", because blanks before the
  // first word of a line are kept. Only spaces split words, not tabs.
  std::string Out;
  bool LineStart = true, InBlanks = false;
  for (char C : Text) {
    if (C == '\n' || C == '\r') {
      Out += C;
      LineStart = true;
      InBlanks = false;
    } else if (C == ' ' && !LineStart) {
      if (!InBlanks) Out += '\n';
      InBlanks = true;
    } else {
      if (C != ' ') LineStart = false;
      InBlanks = false;
      Out += C;
    }
  }
  return Out;
}

// Keeps WrapWidth unless a single word does not fit. Example: WrapWidth 300, MarginH 11 and a
// widest word ending at 320; 320 > 289, so the result is 320 + 11 = 331, which leaves the right
// margin too.
int PopupWrapWidth(const std::string& Text, TFont* Font, bool PlainText, char TagOpen, char TagClose, int WrapWidth,
                   int MarginH) {
  // The right end of the widest word as laid out: each word on a line of its own, measured as the
  // wrapping measures a word that starts a line, in the style the tags before it leave.
  const int Widest =
      lxrichtext_detail::WidestRichTextLine(OneWordPerLine(Text), Font, PlainText, TagOpen, TagClose, MarginH);
  return Widest > WrapWidth - MarginH ? Widest + MarginH : WrapWidth;
}

}  // namespace lxformhelp_detail

using namespace lxformhelp_detail;

// ---- TlxFormHelpMargins -------------------------------------------------------------------------

VD_DEFINE_CLASS(TlxFormHelpMargins) {
  // These defaults are the margins Draw passes to DrawRichText around the text.
  C.Property("Horizontal", &TlxFormHelpMargins::FHorizontal, &TlxFormHelpMargins::SetHorizontal).Default(11);
  C.Property("Vertical", &TlxFormHelpMargins::FVertical, &TlxFormHelpMargins::SetVertical).Default(7);
}

// Copies the fields directly, without the setters, from another margins object; any other source
// goes to the inherited Assign.
void TlxFormHelpMargins::Assign(TPersistent* Source) {
  if (auto* M = dynamic_cast<TlxFormHelpMargins*>(Source)) {
    FHorizontal = M->FHorizontal;
    FVertical = M->FVertical;
    return;
  }
  inherited::Assign(Source);
}

// ---- TlxWhatsThis -------------------------------------------------------------------------------

VD_DEFINE_CLASS(TlxWhatsThis) {
  C.Property("Enabled").Default(true);
  C.Property("Caption", &TlxWhatsThis::FCaption, &TlxWhatsThis::SetCaption);
  C.Property("MenuItem", &TlxWhatsThis::FMenuItem, &TlxWhatsThis::SetMenuItem);
  C.Property("ToolbarButton", &TlxWhatsThis::FToolbarButton, &TlxWhatsThis::SetToolbarButton);
}

// FFormHelp is the same object as the owner; the What's This settings change the form help through
// it.
TlxWhatsThis::TlxWhatsThis(TlxFormHelp* AOwner) : TlxAddon(AOwner), FFormHelp(AOwner) {}

// In design mode nothing is hooked. Enabling clears a menu-loop flag that may have been left set,
// then installs the hook (a no-op if the thread already has one); disabling removes it only if
// this form help owns it.
void TlxWhatsThis::Changed() {
  if (IsDesigning()) return;
  if (Enabled()) {
    FFormHelp->FInMenuLoop = false;
    InstallMouseHook(FFormHelp);
  } else {
    RemoveMouseHook(FFormHelp);
  }
}

// The What's This menu holds one item, so it is deleted and appended again to show the new
// caption; before the menu exists, the caption is used when AfterConstruction creates it.
void TlxWhatsThis::SetCaption(const std::string& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  if (HMENU Menu = FFormHelp->FWhatsThisMenu) {
    DeleteMenu(Menu, lxWhatsThisCommand, MF_BYCOMMAND);
    AppendMenuA(Menu, MF_STRING, lxWhatsThisCommand, FCaption.c_str());
  }
}

// The field is set before ReleaseLink(Old), so ReleaseLink does not see Old still held by this
// field. At run time the item's OnClick is pointed at MenuItemClick.
void TlxWhatsThis::SetMenuItem(TComponent* Value) {
  if (Value == FMenuItem) return;
  TComponent* Old = FMenuItem;
  FMenuItem = Value;
  FFormHelp->ReleaseLink(Old);
  if (Value) {
    Value->FreeNotification(FFormHelp);
    if (!IsDesigning()) FFormHelp->WireMenuItem();
  }
}

// Same order as SetMenuItem; at run time the button is also set up as a latching toolbar button by
// WireToolbarButton.
void TlxWhatsThis::SetToolbarButton(TComponent* Value) {
  if (Value == FToolbarButton) return;
  TComponent* Old = FToolbarButton;
  FToolbarButton = Value;
  FFormHelp->ReleaseLink(Old);
  if (Value) {
    Value->FreeNotification(FFormHelp);
    if (!IsDesigning()) FFormHelp->WireToolbarButton();
  }
}

// ---- TlxFormHelp --------------------------------------------------------------------------------

VD_DEFINE_CLASS(TlxFormHelp) {
  C.Property("CaptionButton", &TlxFormHelp::CaptionButton);
  C.Property("SystemMenu", &TlxFormHelp::SystemMenu);
  C.Property("Active", &TlxFormHelp::FActive, &TlxFormHelp::SetActive).Default(true);
  C.Property("AdjustPopupWidth", &TlxFormHelp::FAdjustPopupWidth, &TlxFormHelp::SetAdjustPopupWidth).Default(true);
  C.Property("DelayInterval", &TlxFormHelp::FDelayInterval, &TlxFormHelp::SetDelayInterval).Default(0);
  C.Property("Color", &TlxFormHelp::FColor, &TlxFormHelp::SetColor).Type(ColorTypeInfo()).Default(0x00EEFFFF);
  C.Property("Cursor", &TlxFormHelp::FPopupCursor, &TlxFormHelp::SetPopupCursor).Type(CursorTypeInfo()).Default(0);
  C.Property("CursorHelp", &TlxFormHelp::CursorHelp, &TlxFormHelp::SetCursorHelp)
      .Type(CursorTypeInfo())
      .Default(crHelp);
  C.Property("Font", &TlxFormHelp::FFont, &TlxFormHelp::SetFont).Stored(&TlxFormHelp::IsFontStored);
  C.Property("Margins", &TlxFormHelp::FMargins);
  C.Property("ParentFont", &TlxFormHelp::FParentFont, &TlxFormHelp::SetParentFont).Default(true);
  C.Property("PopupWidth", &TlxFormHelp::FPopupWidth, &TlxFormHelp::SetPopupWidth)
      .Type(PopupWidthTypeInfo())
      .Default(300);
  C.Property("ShadowColor", &TlxFormHelp::FShadowColor, &TlxFormHelp::SetShadowColor)
      .Type(ColorTypeInfo())
      .Default(0);
  C.Property("ShowShadow", &TlxFormHelp::FShowShadow, &TlxFormHelp::SetShowShadow).Default(true);
  C.Property("TextStyle", &TlxFormHelp::FTextStyle);
  C.Property("WhatsThis", &TlxFormHelp::FWhatsThis);
  // Event properties are read from and written to the same member.
  C.Property("OnButtonClick", &TlxFormHelp::OnButtonClick, &TlxFormHelp::OnButtonClick);
  C.Property("OnShow", &TlxFormHelp::OnShow, &TlxFormHelp::OnShow);
  C.Property("OnHide", &TlxFormHelp::OnHide, &TlxFormHelp::OnHide);
  C.Property("OnWhatsThis", &TlxFormHelp::OnWhatsThis, &TlxFormHelp::OnWhatsThis);
}

TlxFormHelp::TlxFormHelp(TComponent* AOwner) : TlxCustomCaptionButton(AOwner) {
  SetAllowDown(true);
  SetGlyphChar('s');  // the question mark of the Marlett font
  GlyphFont()->SetName("Marlett");
  SetGlyphCharOffsetY(1);
  if (IsNTVersion()) SetGlyphCharOffsetX(1);
  SetVisible(false);
  SetHint("Help");
  SetCursorDown(crHelp);
  SystemMenu()->SetCaption("&What's This?");
  SystemMenu()->SetSeparators({seBefore});
  // The font is copied from the owner form before OnChange is attached, so this first copy does
  // not turn ParentFont off through FontChanged.
  FFont = TFont::Create();
  if (TForm* Form = GetOwnerForm()) FFont->Assign(Form->Font());
  FFont->OnChange = MakeEvent<&TlxFormHelp::FontChanged>(this);
  FMargins = TlxFormHelpMargins::Create();
  FTextStyle = TlxTextStyle::Create(nullptr);
  FWhatsThis = TlxWhatsThis::Create(this);
}

// Frees the objects the constructor created; the menu and hook are released earlier, in
// BeforeDestruction.
TlxFormHelp::~TlxFormHelp() {
  FreeAndNil(FWhatsThis);
  FreeAndNil(FTextStyle);
  FreeAndNil(FMargins);
  FreeAndNil(FFont);
}

// The system menu item goes after the existing items: a menu with 7 items gives position 7. A
// failed count (-1) is treated as 0.
void TlxFormHelp::AfterConstruction() {
  inherited::AfterConstruction();  // hooked: the window and its system menu exist
  HMENU Menu = GetFormSystemMenu();
  int Count = Menu ? GetMenuItemCount(Menu) : 0;
  SystemMenu()->SetPosition(static_cast<uint16_t>(std::max(Count, 0)));
  if (!ComponentState().Contains(csDesigning)) {
    // The What's This popup menu is made only at run time and holds the single What's This
    // command.
    FWhatsThisMenu = CreatePopupMenu();
    if (FWhatsThisMenu) AppendMenuA(FWhatsThisMenu, MF_STRING, lxWhatsThisCommand, FWhatsThis->Caption().c_str());
  }
  // What's This is turned on last, once the popup menu exists.
  FWhatsThis->SetEnabled(true);
}

// Runs before inherited cleanup: closes this form help's popup, turns What's This off (removing
// its hook) and destroys the What's This menu.
void TlxFormHelp::BeforeDestruction() {
  if (t_Popup && t_Popup->FormHelp() == this) t_Popup->Close();
  FWhatsThis->SetEnabled(false);
  if (FWhatsThisMenu) {
    DestroyMenu(FWhatsThisMenu);
    FWhatsThisMenu = nullptr;
  }
  inherited::BeforeDestruction();
}

void TlxFormHelp::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  RefreshFont();
}

// Example: 20 becomes 40 and 5000 becomes 1000.
void TlxFormHelp::SetPopupWidth(uint16_t Value) noexcept { FPopupWidth = std::clamp<uint16_t>(Value, 40, 1000); }

// Any change to Font other than RefreshFont's own copy turns ParentFont off.
void TlxFormHelp::FontChanged(TObject*) { FParentFont = false; }

// With ParentFont, Font takes the owner form's font (ParentFont stays set).
void TlxFormHelp::RefreshFont() {
  // OnChange is detached during the copy so FontChanged does not clear ParentFont; it is put back
  // on the exception path as well.
  TForm* Form = GetOwnerForm();
  if (!FParentFont || Form == nullptr) return;
  TNotifyEvent Saved = FFont->OnChange;
  FFont->OnChange = nullptr;
  try {
    FFont->Assign(Form->Font());
  } catch (...) {
    FFont->OnChange = Saved;
    throw;
  }
  FFont->OnChange = Saved;
}

// ---- Links to other components ------------------------------------------------------------------

// Drops the free-notification link to Old unless another reference of this form help still
// needs it.
void TlxFormHelp::ReleaseLink(TComponent* Old) {
  // Callers must update their field before calling, otherwise Old still matches that field and the
  // link stays. The current popup's control also keeps the link, so Notification can clear it.
  if (Old == nullptr || Old == FHelpControl || Old == FPressedToolButton || Old == FWhatsThis->FMenuItem ||
      Old == FWhatsThis->FToolbarButton || Old == PopupMenu())
    return;
  if (t_Popup && t_Popup->FFormHelp == this && t_Popup->FControl == Old) return;
  RemoveFreeNotification(Old);
}

// Each referenced control gets a free notification, so Notification can clear the field when that
// control is freed.
void TlxFormHelp::SetHelpControl(TControl* Value) {
  if (Value == FHelpControl) return;
  TControl* Old = FHelpControl;
  FHelpControl = Value;
  ReleaseLink(Old);
  if (Value) Value->FreeNotification(this);
}

void TlxFormHelp::SetPressedToolButton(TComponent* Value) {
  if (Value == FPressedToolButton) return;
  TComponent* Old = FPressedToolButton;
  FPressedToolButton = Value;
  ReleaseLink(Old);
  if (Value) Value->FreeNotification(this);
}

// Clears every field that refers to the removed component, including the open popup's control, so
// the popup never calls OnHide with a freed control.
void TlxFormHelp::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent == nullptr) return;
  if (FWhatsThis) {
    if (AComponent == FWhatsThis->FMenuItem) FWhatsThis->FMenuItem = nullptr;
    if (AComponent == FWhatsThis->FToolbarButton) FWhatsThis->FToolbarButton = nullptr;
  }
  if (AComponent == FHelpControl) FHelpControl = nullptr;
  if (AComponent == FPressedToolButton) FPressedToolButton = nullptr;
  if (t_Popup && t_Popup->FFormHelp == this && t_Popup->FControl == AComponent) t_Popup->FControl = nullptr;
}

// OnClick is set by property name, so any component type that publishes OnClick can serve as the
// menu item.
void TlxFormHelp::WireMenuItem() {
  SetMethodPropByName(FWhatsThis->FMenuItem, "OnClick", MakeEvent<&TlxFormHelp::MenuItemClick>(this));
}

// GroupIndex together with AllowAllUp lets the button stay down during help mode and be released
// again by CaptureChanged.
void TlxFormHelp::WireToolbarButton() {
  TComponent* Button = FWhatsThis->FToolbarButton;
  SetIntPropByName(Button, "GroupIndex", lxWhatsThisGroupIndex);
  SetEnumPropByName(Button, "AllowAllUp", uint8_t{1});
  SetMethodPropByName(Button, "OnClick", MakeEvent<&TlxFormHelp::ToolbarButtonClick>(this));
}

void TlxFormHelp::MenuItemClick(TObject*) { EnterHelpMode(); }

// The button is shown pressed and remembered so CaptureChanged can release it; ProcessMessages
// lets it repaint as pressed before the mouse is captured.
void TlxFormHelp::ToolbarButtonClick(TObject* Sender) {
  if (auto* Button = dynamic_cast<TComponent*>(Sender)) {
    SetDownOrChecked(Button, true);
    SetPressedToolButton(Button);
  }
  Application->ProcessMessages();
  EnterHelpMode();
}

// ---- Help mode ----------------------------------------------------------------------------------

void TlxFormHelp::EnterHelpMode() {
  // Capturing the mouse on the form's window routes the next left click to AfterWndProc as
  // WM_LBUTTONDOWN; losing the capture ends the mode through WM_CAPTURECHANGED.
  FHelpMode = true;
  FFromContextHelp = false;
  SetCapture(Handle());
  ::SetCursor(Screen->Cursors(CursorHelp()));
}

// Marks a press that came from the system menu, so DoDown does not leave the caption button down.
void TlxFormHelp::DoBeforeMenuClick() { FFromMenuItem = true; }

// OnButtonClick fires on every press, but help mode starts only when Active is set.
void TlxFormHelp::DoDown() {
  inherited::DoDown();
  OnButtonClick(this);
  if (FFromMenuItem) {
    FFromMenuItem = false;
    SetDown(false);
  }
  if (FActive) EnterHelpMode();
}

// Ends help mode when the capture goes. The pressed toolbar button's field is cleared before it is
// released, so ReleaseLink drops its link, and the caption button pops back up.
void TlxFormHelp::CaptureChanged() {
  if (FFromContextHelp) {
    FrameChanged();
    FFromContextHelp = false;
  }
  if (FPressedToolButton) {
    TComponent* Button = FPressedToolButton;
    SetPressedToolButton(nullptr);
    SetDownOrChecked(Button, false);
  }
  if (Visible() && Down()) SetDown(false);
  FHelpMode = false;
}

// ---- Messages -----------------------------------------------------------------------------------

void TlxFormHelp::BeforeWndProc(TMessage& Message, bool& Handled) {
  // The low four bits of WParam are used by the system, hence the 0xFFF0 mask. FFromContextHelp is
  // set after EnterHelpMode, which clears it.
  inherited::BeforeWndProc(Message, Handled);
  if (Handled || !FActive) return;
  if (Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_CONTEXTHELP) {
    // Our help mode instead of the window's own.
    EnterHelpMode();
    FFromContextHelp = true;
    Message.Result = 0;
    Handled = true;
  }
}

// WM_CAPTURECHANGED is handled even when inactive, so help mode always ends once the capture goes.
void TlxFormHelp::AfterWndProc(TMessage& Message) {
  inherited::AfterWndProc(Message);
  if (Message.Msg == WM_CAPTURECHANGED && FHelpMode) {
    CaptureChanged();
    return;
  }
  if (!FActive) return;
  switch (Message.Msg) {
    case WM_HELP: {
      SetDown(false);
      const auto* Info = reinterpret_cast<const HELPINFO*>(Message.LParam);
      // F1 help for a window shows help for the control under the cursor.
      if (Info && Info->iContextType == HELPINFO_WINDOW) ShowHelpFor(nullptr);
      break;
    }
    case WM_COMMAND:
      // The command comes from the What's This menu; FHelpControl is the control chosen when the
      // right button was released.
      if (Message.WParam == lxWhatsThisCommand && FHelpControl) ShowHelpFor(FHelpControl);
      break;
    case WM_LBUTTONDOWN:
      if (FHelpMode) {
        ShowHelpFor(nullptr);
        // One click, one help: the mode ends with this click (the capture goes, WM_CAPTURECHANGED).
        if (FHelpMode && GetCapture() == Handle()) ReleaseCapture();
      }
      break;
    case WM_ENTERMENULOOP:
      FInMenuLoop = true;
      break;
    case WM_EXITMENULOOP:
      FInMenuLoop = false;
      break;
    case LXM_WHATSTHISRBUTTONUP:
      if (FHelpControl) WhatsThisRButtonUp(Message);
      break;
  }
}

// Example: for (100,100) the probes are (106,106), (94,94), (106,94) and (94,106); a window whose
// class name contains "popup" in any case at one of them cancels the offer. OnWhatsThis may then
// switch the default menu to direct help or to nothing.
TlxFormHelp::TWhatsThisAnswer TlxFormHelp::AskWhatsThis(int X, int Y) {
  const POINT Probes[4] = {{X + 6, Y + 6}, {X - 6, Y - 6}, {X + 6, Y - 6}, {X - 6, Y + 6}};
  for (const POINT& P : Probes) {
    HWND Wnd = WindowFromPoint(P);
    if (Wnd && LowerCase(GetWindowClassName(Wnd)).find("popup") != std::string::npos) return TWhatsThisAnswer::None;
  }
  bool ShowPopup = true, ShowHelp = false;
  OnWhatsThis(this, FHelpControl, Point(X, Y), ShowPopup, ShowHelp);
  if (ShowPopup) return FWhatsThisMenu ? TWhatsThisAnswer::Menu : TWhatsThisAnswer::None;
  return ShowHelp ? TWhatsThisAnswer::Help : TWhatsThisAnswer::None;
}

// A posted message must reach here; an answer recorded for the same packed point is used once,
// otherwise the question is asked again.
void TlxFormHelp::WhatsThisRButtonUp(TMessage& Message) {
  // Signed halves: screens left of or above the primary one have negative coordinates.
  const int X = static_cast<short>(LOWORD(Message.WParam));
  const int Y = static_cast<short>(HIWORD(Message.WParam));
  TWhatsThisAnswer Answer = FAnswer;
  if (Answer == TWhatsThisAnswer::None || FAnsweredPoint != Message.WParam) Answer = AskWhatsThis(X, Y);
  FAnswer = TWhatsThisAnswer::None;
  if (Answer == TWhatsThisAnswer::Menu) {
    TrackPopupMenu(FWhatsThisMenu, TPM_RIGHTBUTTON, X, Y, 0, Handle(), nullptr);
  } else if (Answer == TWhatsThisAnswer::Help && FHelpControl) {
    ShowHelpFor(FHelpControl);
  }
}

// Returns true to swallow the release. A control with its own popup menu or mouse handlers always
// keeps its click.
bool TlxFormHelp::HookRightButtonUp(POINT P) {
  FAnswer = TWhatsThisAnswer::None;  // a notice that never arrived answers nothing
  SetHelpControl(ControlAtPos(P));
  TControl* Control = FHelpControl;
  if (Control == nullptr || Control->PopupMenu() || Control->OnMouseUp || Control->OnMouseDown) return false;
  // Decided now, while the control can still have its release: a notice that would end in
  // nothing must not cost the control its own right click.
  if (!FActive) return false;
  const TWhatsThisAnswer Answer = AskWhatsThis(P.x, P.y);
  if (Answer == TWhatsThisAnswer::None) return false;
  // Coordinates travel in 16-bit halves; WhatsThisRButtonUp reads them back as signed values, e.g.
  // x = -5 is sent as 0xFFFB.
  const WPARAM Packed = MAKEWPARAM(static_cast<WORD>(P.x), static_cast<WORD>(P.y));
  // The answer is recorded only if the post succeeded; otherwise the control gets its release
  // back.
  if (!PostMessageA(Handle(), LXM_WHATSTHISRBUTTONUP, Packed, 0)) return false;
  FAnsweredPoint = Packed;
  FAnswer = Answer;
  return true;
}

// ---- Help texts ---------------------------------------------------------------------------------

TControl* TlxFormHelp::ControlAtPos(POINT P) {
  // For those toolbar classes a mouse move is sent at the point, in client coordinates, before the
  // help text is chosen.
  TControl* Control = FindControlAtPoint(P, true, false, false);
  if (auto* Win = dynamic_cast<TWinControl*>(Control)) {
    std::string Class = GetWindowClassName(Win->Handle());
    if (Class == "TTBToolbar" || Class == "TTBXToolbar") {
      POINT C = P;
      ScreenToClient(Win->Handle(), &C);
      SendMessageA(Win->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(C.x), static_cast<WORD>(C.y)));
    }
  }
  ChooseHelpText(Control);
  return Control;
}

// May replace Control: with its owner control when it has no long hint and carries
// lxUseOwnerHelpTag, then with the first parent that has a long hint or is a TButton with standard
// text. If no control qualifies, Control ends as the topmost parent.
void TlxFormHelp::ChooseHelpText(TControl*& Control) {
  if (Control == nullptr) return;
  if (GetLongHint(Control->Hint()).empty() && Control->Tag() == lxUseOwnerHelpTag) {
    if (auto* Owner = dynamic_cast<TControl*>(Control->Owner())) Control = Owner;
  }
  for (TControl* C = Control; C; C = C->Parent()) {
    Control = C;
    if (!GetLongHint(C->Hint()).empty()) return;
    if (auto* Button = dynamic_cast<TButton*>(C)) {
      std::string Text = StandardButtonHelp(Button->ModalResult(), Button->Caption());
      if (!Text.empty()) {
        // Stored as "short|long", so GetLongHint later returns the standard text.
        Button->SetHint(GetShortHint(Button->Hint()) + "|" + Text);
        return;
      }
    }
  }
}

// With a given control, a form help found for that control serves it in place of this one; without
// one, the control under the cursor is used, and nothing is shown if there is none.
void TlxFormHelp::ShowHelpFor(TControl* Control) {
  TlxFormHelp* Serving = this;
  if (Control) {
    if (auto* Other = FindFormHelp<TlxFormHelp>(Control)) Serving = Other;
  } else {
    POINT P;
    GetCursorPos(&P);
    Control = ControlAtPos(P);
    if (Control == nullptr) return;
  }
  Serving->ShowHelpPopup(Control, Point(-1, -1), {});
}

// (-1,-1) stands for the current cursor position. An empty Text falls back to the control's long
// hint. The free notification lets Notification clear the popup's control.
void TlxFormHelp::ShowHelpPopup(TControl* Control, TPoint Pt, const std::string& Text) {
  if (Pt.x == -1 && Pt.y == -1) GetCursorPos(&Pt);
  std::string Shown = Text;
  if (Shown.empty() && Control) Shown = GetLongHint(Control->Hint());
  RefreshFont();
  if (t_Popup) t_Popup->Close();  // one popup at a time
  if (Control) Control->FreeNotification(this);
  THelpWindow::Open(this, Shown, Pt, Control);
}

// ---- THelpWindow --------------------------------------------------------------------------------

VD_DEFINE_CLASS(THelpWindow) {}

// The copy menu being tracked: where the tracking frame learns that the popup went meanwhile.
struct THelpWindow::TTracking {
  // Lives on ShowCopyMenu's stack; the destructor sets PopupGone when the popup is freed while its
  // menu is tracked.
  bool PopupGone = false;
};

THelpWindow::THelpWindow(TlxFormHelp* FormHelp, const std::string& Text, TPoint Point, TControl* Control)
    : FFormHelp(FormHelp), FControl(Control), FText(Text), FPosition(Point) {}

// FBuilding makes close messages during Build only set FClosePending; on an exception the
// half-built popup is freed and the exception passes on. t_Popup is set before a pending close, so
// the destructor clears it again and the result is nullptr.
THelpWindow* THelpWindow::Open(TlxFormHelp* FormHelp, const std::string& Text, TPoint Point, TControl* Control) {
  auto* Popup = new THelpWindow(FormHelp, Text, Point, Control);
  try {
    Popup->FBuilding = true;
    Popup->Build();
    Popup->FBuilding = false;
  } catch (...) {
    Popup->Close();
    throw;
  }
  t_Popup = Popup;
  if (Popup->FClosePending) {  // lost the focus while it was being shown
    Popup->Close();
    return nullptr;
  }
  return Popup;
}

// Hints are turned off while the popup is open and restored by the destructor. Draw comes before
// CreatePopupWindow because the window takes its size from the bitmap. A nonzero DelayInterval
// starts a timer whose WM_TIMER closes the popup; a failed timer throws, and Open frees the popup.
void THelpWindow::Build() {
  if (FControl) FFormHelp->OnShow(FFormHelp, FControl, FText);
  FSavedShowHint = Application->ShowHint();
  FShowHintSaved = true;
  Application->SetShowHint(false);
  FBitmap = TBitmap::Create();
  FCopyMenu = CreatePopupMenu();
  if (FCopyMenu) AppendMenuA(FCopyMenu, MF_STRING, lxCopyHelpCommand, "&Copy");
  Draw();
  CreatePopupWindow();
  if (FFormHelp->DelayInterval() != 0 &&
      g_SetTimer(FWnd, lxHelpPopupTimerId, FFormHelp->DelayInterval(), nullptr) == 0)
    throw EOutOfResources("Not enough timers available");
}

// With AdjustPopupWidth the wrap width grows to fit the widest word, as PopupWrapWidth computes.
void THelpWindow::Draw() {
  TlxFormHelp* H = FFormHelp;
  TlxTextStyle* Style = H->TextStyle();
  int Wrap = H->PopupWidth();
  if (H->AdjustPopupWidth())
    Wrap = PopupWrapWidth(FText, H->Font(), Style->PlainText(), Style->TagOpen(), Style->TagClose(), Wrap,
                          H->Margins()->Horizontal());
  lxgdi::TWindowDC Screen(nullptr);
  TPoint Size = Point(0, 0);
  DrawRichText(FBitmap, Screen.Get(), Point(0, 0), FPosition, FText, H->Font(), H->Color(), H->ShadowColor(),
               Style->PlainText(), H->AdjustPopupWidth(), true, Wrap, taLeftJustify, Style->TagOpen(),
               Style->TagClose(), H->Margins()->Horizontal(), H->Margins()->Vertical(), true, H->ShowShadow(), false,
               false, Size);
}

// FWnd is set by PopupWndProc during WM_NCCREATE from the create parameter (this), so a null FWnd
// afterwards means the window was not created.
void THelpWindow::CreatePopupWindow() {
  WNDCLASSA Class{};
  Class.lpfnWndProc = &THelpWindow::PopupWndProc;
  Class.lpszClassName = lxHelpPopupClassName;
  RegisterModuleWindowClass(Class);  // once per module; the cursor is set in WM_SETCURSOR
  CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, lxHelpPopupClassName, "", WS_POPUP | WS_VISIBLE, FPosition.x,
                  FPosition.y, FBitmap->Width(), FBitmap->Height(), Application->Handle(), nullptr, ModuleInstance(),
                  this);
  if (FWnd == nullptr) throw EOutOfResources("Cannot create the help popup window");
}

// FClosing is set first, so close messages raised while the window is destroyed go to
// DefWindowProc instead of closing again.
void THelpWindow::Close() {
  FClosing = true;
  Free();
}

// The window's pointer to this object is cleared before DestroyWindow, and a window already in
// WM_DESTROY is not destroyed twice. Errors from OnHide go to the callback handler.
THelpWindow::~THelpWindow() {
  if (t_Popup == this) t_Popup = nullptr;
  if (HWND Wnd = FWnd) {
    FWnd = nullptr;
    KillTimer(Wnd, lxHelpPopupTimerId);
    SetWindowLongPtrA(Wnd, GWLP_USERDATA, 0);  // no message finds this object any more
    if (!FWindowDying) DestroyWindow(Wnd);
  }
  if (FCopyMenu) {
    if (FTracking) {
      // The menu is still being tracked further up the stack: that frame destroys it.
      FTracking->PopupGone = true;
      EndMenu();
    } else {
      DestroyMenu(FCopyMenu);
    }
    FCopyMenu = nullptr;
  }
  FreeAndNil(FBitmap);
  if (FShowHintSaved) Application->SetShowHint(FSavedShowHint);
  if (FControl) {
    try {
      FFormHelp->OnHide(FFormHelp, FControl);
    } catch (...) {
      wndprocs_detail::HandleCallbackException();
    }
  }
}

// Messages that arrive before WM_NCCREATE, or after the destructor clears the pointer, go to
// DefWindowProc.
LRESULT CALLBACK THelpWindow::PopupWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  try {
    if (Msg == WM_NCCREATE) {
      auto* Popup = static_cast<THelpWindow*>(reinterpret_cast<CREATESTRUCTA*>(LParam)->lpCreateParams);
      SetWindowLongPtrA(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Popup));
      if (Popup) Popup->FWnd = Wnd;
    }
    if (auto* Popup = reinterpret_cast<THelpWindow*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA)))
      return Popup->WndProc(Wnd, Msg, WParam, LParam);
  } catch (...) {
    wndprocs_detail::HandleCallbackException();
    return 0;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Each listed message closes the popup, with two exceptions: while it is being built the close is
// only marked, and while the copy menu is tracked the close is deferred.
LRESULT THelpWindow::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_DESTROY:
    case WM_KILLFOCUS:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_QUIT:
    case WM_KEYDOWN:
    case WM_TIMER:
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (FClosing) break;
      if (FBuilding) {
        // Not open yet: Open finishes or undoes the popup.
        if (Msg == WM_DESTROY) {
          FWindowDying = true;
          SetWindowLongPtrA(Wnd, GWLP_USERDATA, 0);
          FWnd = nullptr;
        } else {
          FClosePending = true;
        }
        return 1;
      }
      // Marks the window as dying so the destructor does not destroy it again.
      if (Msg == WM_DESTROY) {
        FWindowDying = true;
      } else if (FTracking) {
        // Closed once the copy menu is gone.
        FClosePending = true;
        EndMenu();
        return 1;
      }
      Close();
      return 1;
    case WM_PAINT: {
      lxgdi::TWindowDC DC(Wnd);
      BitBlt(DC.Get(), 0, 0, FBitmap->Width(), FBitmap->Height(), FBitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
      break;
    }
    case WM_SETCURSOR:
      if (LOWORD(LParam) == HTCLIENT) {
        ::SetCursor(Screen->Cursors(FFormHelp->PopupCursor()));
        return TRUE;
      }
      break;
    case WM_RBUTTONDOWN:
      ShowCopyMenu();
      return 1;
    case WM_COMMAND:
      if (LOWORD(WParam) == lxCopyHelpCommand) CopyText();
      break;
  }
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// TPM_RETURNCMD returns the chosen command instead of posting it; it is sent as WM_COMMAND only if
// the popup still exists. After tracking, only locals are used until PopupGone is checked, since
// this object may already be freed.
void THelpWindow::ShowCopyMenu() {
  if (FCopyMenu == nullptr || FTracking) return;
  POINT P;
  GetCursorPos(&P);
  TTracking Tracking;
  FTracking = &Tracking;
  const HMENU Menu = FCopyMenu;
  const HWND Wnd = FWnd;
  UINT Command = static_cast<UINT>(TrackPopupMenu(Menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, P.x, P.y, 0, Wnd, nullptr));
  if (!Tracking.PopupGone && Command != 0) SendMessageA(Wnd, WM_COMMAND, Command, 0);
  if (Tracking.PopupGone) {  // closed from outside meanwhile: this object is gone
    DestroyMenu(Menu);
    return;
  }
  // Performs a close that was deferred while the menu was tracked.
  FTracking = nullptr;
  if (FClosePending && !FClosing) Close();
}

// Tags of the current text style are stripped before the text goes to the clipboard as CF_TEXT.
void THelpWindow::CopyText() {
  TlxTextStyle* Style = FFormHelp->TextStyle();
  CopyTextToClipboard(CF_TEXT, StripTags(FText, Style->TagOpen(), Style->TagClose()));
}
