/*
 * Builds a control tree on Win32 windows. TControl is windowless: its parent draws it and routes
 * input to it, and all its messages go through FWindowProc via Perform. TWinControl owns an HWND
 * that is linked to the control by a window property, which ControlWindowProc uses to find the
 * control. Mouse input is routed to windowless children, and child notifications are reflected
 * back to the child as CN_BASE plus the message. TWinControl also aligns and anchors its children
 * and keeps tab order and focus. TSizeConstraints clamps every SetBounds. Canvases borrow DCs for
 * painting. Three thread-local pointers track window creation, windowless capture and the control
 * under the mouse, and each is cleared when its control is removed or destroyed.
 */
#include "classlib/Controls.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "classlib/FormStream.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/TypInfo.h"

namespace {
// Per thread, like the windows they concern.
thread_local TWinControl* t_CreatingControl = nullptr;  // its window is being created
// Set only for windowless controls; the parent's window holds the real Win32 capture and
// RouteMouseToChild sends every mouse message to this control while it is set.
thread_local TControl* t_CaptureControl = nullptr;      // a graphic control holding the mouse
// Drives CM_MOUSEENTER/CM_MOUSELEAVE in TrackMouseTarget and WM_MOUSELEAVE; removal, destruction
// and handle detaching clear it so it never points at a gone control.
thread_local TControl* t_MouseControl = nullptr;        // the control under the mouse

// The range runs from WM_MOUSEMOVE to the middle-button double click; wheel messages lie above it
// and take the normal Dispatch path instead of HandleMouse or child routing.
bool IsMouseMessage(UINT Msg) { return Msg >= WM_MOUSEFIRST && Msg <= WM_MBUTTONDBLCLK; }

// One table row serves both directions of the name lookup used by form streaming.
struct TCursorIdent {
  TCursor Value;
  const char* Name;
};
// Both lookups scan in this order and stop at the first match, so for two rows with one value the
// earlier name is the one written.
constexpr TCursorIdent kCursorIdents[] = {
    {crDefault, "crDefault"},   {crNone, "crNone"},         {crArrow, "crArrow"},
    {crCross, "crCross"},       {crIBeam, "crIBeam"},       {crSizeAll, "crSizeAll"},
    {crSize, "crSize"},         {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},     {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},       {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},     {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},   {crNo, "crNo"},             {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
};

// Ends the paint that BeginPaint started, also when painting raises.
class TPaintScope {
public:
  // A non-null Given DC comes from a WM_PAINT sent with a DC in WParam (PaintControls,
  // WM_PRINTCLIENT paths); only a null one means a real paint that needs BeginPaint.
  TPaintScope(HWND Wnd, HDC Given) : FWnd(Wnd), FDC(Given) {
    if (!FDC) {
      FDC = BeginPaint(Wnd, &FPaint);
      FOwn = true;
    }
  }
  // A DC handed in belongs to the caller, so EndPaint runs only for the one BeginPaint returned
  // here.
  ~TPaintScope() {
    if (FOwn) EndPaint(FWnd, &FPaint);
  }
  // A copy would run EndPaint a second time on the same PAINTSTRUCT.
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  HDC DC() const noexcept { return FDC; }

private:
  HWND FWnd;
  HDC FDC;
  PAINTSTRUCT FPaint{};
  // True only after this scope called BeginPaint itself.
  bool FOwn = false;
};

// Restores a DC's state (clip, origin) when drawing into it is done.
class TSavedDC {
public:
  // SaveDC returns a stack level; RestoreDC to that level also drops any states pushed after it,
  // so nested saves inside the drawing are undone too.
  explicit TSavedDC(HDC DC) : FDC(DC), FSaved(SaveDC(DC)) {}
  ~TSavedDC() { RestoreDC(FDC, FSaved); }
  // Not copyable: two restores of one level would undo state belonging to the outer caller.
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;

private:
  HDC FDC;
  int FSaved;
};
}  // namespace

// ---- Types, identifiers, helpers ------------------------------------------------------------------

const TTypeInfo* BorderStyleTypeInfo() {
  // Ordinals follow list order: bsNone is 0, bsSingle 1.
  static const TTypeInfo Info = MakeEnumTypeInfo("TBorderStyle", {"bsNone", "bsSingle"});
  return &Info;
}

const TTypeInfo* CursorTypeInfo() {
  // Cursors are plain integers over the 16-bit signed range, so negative stock cursor values fit;
  // their names come from the registered maps below.
  static const TTypeInfo Info = MakeOrdTypeInfo(tkInteger, "TCursor", -32768, 32767);
  return &Info;
}

namespace {
// Form resources name cursors ("crHelp"). Registering only records the maps (no Win32 call).
struct TCursorIdentRegistration {
  // Runs during static initialisation; CursorTypeInfo is a function-local static, so it exists
  // here whatever the order of initialisation across files.
  TCursorIdentRegistration() { RegisterIntegerConsts(CursorTypeInfo(), &IdentToCursor, &CursorToIdent); }
} const g_CursorIdents;
}  // namespace

// Linear scan of the table; on a miss it returns false and leaves Ident as it was.
bool CursorToIdent(int Cursor, std::string& Ident) {
  for (const auto& C : kCursorIdents)
    if (C.Value == Cursor) {
      Ident = C.Name;
      return true;
    }
  return false;
}

// SameText compares without case, so "CRHELP" yields crHelp; on a miss Cursor is left untouched.
bool IdentToCursor(const std::string& Ident, int& Cursor) {
  for (const auto& C : kCursorIdents)
    if (SameText(Ident, C.Name)) {
      Cursor = C.Value;
      return true;
    }
  return false;
}

// Text before the first bar: "Save|Saves the file" gives "Save", "|tip" gives an empty string, and
// a hint without a bar is returned whole.
std::string GetShortHint(const std::string& Hint) {
  size_t Bar = Hint.find('|');
  return Bar == std::string::npos ? Hint : Hint.substr(0, Bar);
}

// Text after the first bar only: "a|b|c" gives "b|c"; without a bar the whole hint comes back, so
// both halves are then equal.
std::string GetLongHint(const std::string& Hint) {
  size_t Bar = Hint.find('|');
  return Bar == std::string::npos ? Hint : Hint.substr(Bar + 1);
}

// Mouse-message key flags have no Alt bit, so Alt is read from the keyboard state; a negative
// GetKeyState means the high bit is set, that is, the key is down.
TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState S;
  if (Keys & MK_SHIFT) S.Include(ssShift);
  if (Keys & MK_CONTROL) S.Include(ssCtrl);
  if (Keys & MK_LBUTTON) S.Include(ssLeft);
  if (Keys & MK_RBUTTON) S.Include(ssRight);
  if (Keys & MK_MBUTTON) S.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  return S;
}

// GetKeyState reflects the state as of the message being processed, not the live keyboard.
TShiftState KeyboardShiftState() {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  return S;
}

const std::string& ControlPropertyName() {
  // Built once on first use and shared by AttachHandle, DetachHandle, FindControl and
  // ControlWindowProc, so every window stores and looks up its control under the same property
  // name.
  static const std::string Name = ModuleUniqueName("VdControl");
  return Name;
}

// A window of another process may carry a property of the same name, but its value is an address
// in that process; such windows, and null, give nullptr.
TWinControl* FindControl(HWND Wnd) {
  if (!Wnd) return nullptr;
  DWORD Process = 0;
  GetWindowThreadProcessId(Wnd, &Process);
  if (Process != GetCurrentProcessId()) return nullptr;
  return static_cast<TWinControl*>(GetPropA(Wnd, ControlPropertyName().c_str()));
}

// Climbs to the topmost parent; if that is not a form the result is null, so a control inside an
// unparented panel has no form.
TCustomForm* GetParentForm(TControl* Control) {
  if (!Control) return nullptr;
  while (Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}

// Throws instead of returning null; the message has an empty name when Control itself is null.
TCustomForm* ValidParentForm(TControl* Control) {
  TCustomForm* Form = GetParentForm(Control);
  if (!Form) throw EInvalidOperation("Control '" + (Control ? Control->Name() : std::string()) +
                                     "' has no parent form");
  return Form;
}

// WindowFromPoint gives the deepest window; walking up through parents lets a foreign child window
// inside a control still map to that control.
TWinControl* FindVCLWindow(const TPoint& Pos) {
  for (HWND Wnd = WindowFromPoint(Pos); Wnd; Wnd = GetParent(Wnd)) {
    if (TWinControl* Control = FindControl(Wnd)) return Control;
  }
  return nullptr;
}

// ---- TControl ---------------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(TFont::Create()), FConstraints(TSizeConstraints::Create(this)) {
  // Perform and MainWndProc both call FWindowProc, so replacing it intercepts every message the
  // control gets.
  FWindowProc = DefaultWindowProc();
  // Defaults: take the mouse on a left press, produce Click, let the caption follow the name, and
  // report double clicks.
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  // Any font change, including one copied from the parent, reaches FontChanged.
  FFont->OnChange = TNotifyEvent::Bind<&TControl::FontChanged>(this);
}

// Guards on one control form a stack linked through FOuter; each new guard pushes itself and its
// destructor pops it.
TControlGuard::TControlGuard(TControl* Control) noexcept : FControl(Control), FOuter(Control->FGuards) {
  Control->FGuards = this;
}

TControlGuard::~TControlGuard() {
  // FControl is null when the control was destroyed while this guard lived; the list head is gone
  // with it, so nothing is restored.
  if (FControl) FControl->FGuards = FOuter;
}

TControl::~TControl() {
  // Every live guard learns the control is gone, so Alive() turns false and their destructors
  // leave the freed object alone.
  for (TControlGuard* G = FGuards; G; G = G->FOuter) G->FControl = nullptr;
  FConstraints->Free();
  FFont->Free();
}

void TControl::BeforeDestruction() {
  // Thread-local pointers are cleared before the control leaves its parent, so later mouse routing
  // never reaches it.
  Destroying();
  if (t_CaptureControl == this) t_CaptureControl = nullptr;
  if (t_MouseControl == this) t_MouseControl = nullptr;
  // RemoveControl repaints the vacated area and destroys the control's window while the parent
  // link still holds.
  if (FParent) FParent->RemoveControl(this);
  inherited::BeforeDestruction();
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  TWinControl* Old = FParent;
  auto* Self = dynamic_cast<TWinControl*>(this);
  // A live window moves to a parent with a live window as it is.
  bool Move = Old && AParent && Self && Self->HandleAllocated() && AParent->HandleAllocated();
  // The old parent must let go first: InsertControl would otherwise call RemoveControl itself and
  // destroy the window.
  if (Old) Old->DoRemoveControl(this, Move);
  if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  // Components that are not TWinControl are ignored, leaving the parent unchanged.
  if (auto* Parent = dynamic_cast<TWinControl*>(Value)) SetParent(Parent);
}

void TControl::SetName(const std::string& NewName) {
  // Read before the inherited setter replaces it, for the caption comparison.
  std::string OldName = Name();
  inherited::SetName(NewName);
  UpdateCaptionFromName(OldName, NewName);
}

void TControl::UpdateCaptionFromName(const std::string& OldName, const std::string& NewName) {
  // The caption follows the name only while it still equals the old name: Button1 with caption
  // Button1 renamed OK gets caption OK, while a caption set by hand stays.
  if (!FControlStyle.Contains(csSetCaption) || OldName == NewName) return;
  TComponentState State = ComponentState();
  // While a form is streamed its captions come from the resource, so the name must not overwrite
  // them.
  if (State.Contains(csLoading) || State.Contains(csReading)) return;
  if (auto* O = dynamic_cast<TControl*>(Owner()))
    if (O->ComponentState().Contains(csLoading)) return;
  if (GetText() == OldName) SetText(NewName);
}

void TControl::Loaded() {
  inherited::Loaded();
  // Realign calls during loading were only recorded, so the parent is asked again once the control
  // is complete.
  RequestAlign();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // SetPopupMenu registered for this notice, so a freed menu never stays referenced.
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// Stores the fields only: no window move, repaint, anchoring or resize event.
void TControl::StoreBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
}

// Marks the control's rectangle in the parent's client coordinates; without a parent window there
// is nothing to repaint.
void TControl::InvalidateArea() {
  if (!FParent || !FParent->HandleAllocated()) return;
  TRect R = BoundsRect();
  InvalidateRect(FParent->FHandle, &R, TRUE);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Clamping comes before the comparison, so a request clamped back to the current size returns at
  // once.
  FConstraints->Apply(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool Sized = AWidth != FWidth || AHeight != FHeight;
  // Old area invalidated before the fields change and the new one after, so both the uncovered and
  // the covered region repaint.
  if (FVisible) InvalidateArea();
  StoreBounds(ALeft, ATop, AWidth, AHeight);
  // Records the new bounds as the anchor base unless the parent is the one applying anchors.
  UpdateAnchorRules();
  if (FVisible) InvalidateArea();
  RequestAlign();
  // OnResize fires only when width or height changed and not while loading.
  if (Sized && !ComponentState().Contains(csLoading)) Resize();
}

// A windowless control's client area is its whole size at the origin.
TRect TControl::ClientRect() { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientSize(int AWidth, int AHeight) { SetBounds(FLeft, FTop, AWidth, AHeight); }

// A windowless control's origin is its parent's client origin plus its offset; with no parent its
// own Left and Top are used.
TPoint TControl::ClientOrigin() {
  if (!FParent) return Point(FLeft, FTop);
  TPoint P = FParent->ClientOrigin();
  return Point(P.x + FLeft, P.y + FTop);
}

TPoint TControl::ClientToScreen(TPoint P) {
  TPoint O = ClientOrigin();
  return Point(P.x + O.x, P.y + O.y);
}

TPoint TControl::ScreenToClient(TPoint P) {
  TPoint O = ClientOrigin();
  return Point(P.x - O.x, P.y - O.y);
}

// Only aligned controls change the layout, since AlignControls skips hidden ones.
void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value);
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

std::string TControl::GetText() {
  // Goes through messages, so a control with a window reads the real window text and one without
  // reads FText via DefaultHandler.
  auto Len = static_cast<int>(Perform(WM_GETTEXTLENGTH));
  if (Len <= 0) return {};
  // One extra byte for the terminator that WM_GETTEXT writes.
  std::string S(static_cast<size_t>(Len) + 1, '\0');
  auto Got = static_cast<int>(Perform(WM_GETTEXT, static_cast<WPARAM>(Len) + 1,
                                      reinterpret_cast<LPARAM>(S.data())));
  // Got may be shorter than the reported length, or negative on failure; clamping keeps it between
  // 0 and Len.
  S.resize(static_cast<size_t>(std::clamp(Got, 0, Len)));
  // Cuts at the first embedded NUL so the string matches what C-string users see.
  S.resize(std::strlen(S.c_str()));
  return S;
}

void TControl::SetText(const std::string& Value) {
  // Equal text returns early, so CM_TEXTCHANGED fires only on a real change.
  if (GetText() == Value) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str()));
  Perform(CM_TEXTCHANGED);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // Setting a colour explicitly ends inheritance from the parent.
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // Switching inheritance on copies the parent's colour at once; switching it off keeps the
  // current colour.
  if (Value && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::FontChanged(TObject*) {
  // FSyncingFont is set while CM_PARENTFONTCHANGED copies the parent's font; that copy fires
  // OnChange too and must not turn ParentFont off.
  if (!FSyncingFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED);
}

bool TControl::ShowHint() const {
  // Recurses upward until a control that does not inherit, or the top, supplies the value.
  if (FParentShowHint && FParent) return FParent->ShowHint();
  return FShowHint;
}

void TControl::SetShowHint(bool Value) {
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  // Must read the inherited value before the flag changes, or ShowHint would return the stale own
  // field.
  if (!Value) FShowHint = ShowHint();  // keeps what it showed so far
  FParentShowHint = Value;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  if (FParent) FParent->Realign();
}

void TControl::SetAnchors(TAnchors Value) {
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  // While the parent applies anchors, the SetBounds those rules make must not become the new base,
  // or each resize would build on the last placement.
  if (!FParent || FParent->FAnchoring) return;
  TRect R = FParent->ClientRect();
  FAnchorBase = BoundsRect();
  // ClientRect starts at 0,0, so right and bottom are the parent's client width and height when
  // the base was taken.
  FAnchorParentSize = Point(R.right, R.bottom);
  FAnchorBaseValid = true;
}

void TControl::ApplyAnchorRules(int ParentWidth, int ParentHeight) {
  // Left and top anchors need no work, and aligned controls are placed by AlignControls instead.
  if (!FAnchorBaseValid || FAlign != alNone || FAnchors == TAnchors{akLeft, akTop}) return;
  // Each axis: both edges stretch, one edge moves along, none keeps the centre where it was.
  auto Place = [](bool Near, bool Far, int Delta, int& Pos, int& Size) {
    if (Near && Far) Size += Delta;
    else if (Far) Pos += Delta;
    else if (!Near) Pos += Delta / 2;
  };
  TRect B = FAnchorBase;
  int L = B.left, T = B.top, W = B.right - B.left, H = B.bottom - B.top;
  Place(FAnchors.Contains(akLeft), FAnchors.Contains(akRight), ParentWidth - FAnchorParentSize.x, L, W);
  Place(FAnchors.Contains(akTop), FAnchors.Contains(akBottom), ParentHeight - FAnchorParentSize.y, T, H);
  // Sizes are held at zero when the parent shrinks past the control; FAnchoring keeps this
  // SetBounds from moving the base.
  SetBounds(L, T, std::max(W, 0), std::max(H, 0));
}

void TControl::RequestAlign() {
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  // The old menu stops notifying this control, so its later destruction cannot clear the new
  // pointer.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

// Hidden windowless controls have nothing on screen to repaint.
void TControl::Invalidate() {
  if (FVisible) InvalidateArea();
}

void TControl::Update() {
  // A windowless control is drawn by its parent's paint, so flushing the parent's pending paint
  // draws it.
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// FControls order is the z-order of windowless controls: PaintControls draws in list order and
// ControlAtPos searches from the end, so the last entry is on top.
void TControl::BringToFront() {
  if (FParent) {
    auto& L = FParent->FControls;
    // Erase-remove then push_back moves the control to the end without duplicating it.
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    L.push_back(this);
  }
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->HandleAllocated())
    SetWindowPos(W->FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (FParent) {
    auto& L = FParent->FControls;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
    L.insert(L.begin(), this);
  }
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->HandleAllocated())
    SetWindowPos(W->FHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Result starts at 0; whatever handler takes the message sets it.
  TMessage Message{Msg, WParam, LParam, 0};
  FWindowProc(Message);
  return Message.Result;
}

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::Resize() { OnResize(this); }

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) { OnMouseMove(this, Shift, X, Y); }

// A windowed control captures with its own window; a windowless one makes its parent capture and
// is recorded in t_CaptureControl; a windowless control without parent gets nothing.
void TControl::SetMouseCapture(bool Value) {
  if (Value == MouseCapture()) return;
  // Cleared first so both releasing and any new capture start with no windowless owner.
  t_CaptureControl = nullptr;
  if (!Value) {
    ReleaseCapture();
    return;
  }
  if (auto* W = dynamic_cast<TWinControl*>(this)) {
    SetCapture(W->Handle());
  } else if (FParent) {
    t_CaptureControl = this;
    SetCapture(FParent->Handle());
  }
}

// True for the recorded windowless holder, or for a windowed control whose existing window
// currently has the capture.
bool TControl::MouseCapture() {
  if (t_CaptureControl == this) return true;
  auto* W = dynamic_cast<TWinControl*>(this);
  return W && W->HandleAllocated() && GetCapture() == W->FHandle;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TControl::HandleMouse(TMessage& Message) {
  // GET_X_LPARAM sign-extends, so points left of or above the client area during capture come out
  // negative.
  int X = GET_X_LPARAM(Message.LParam);
  int Y = GET_Y_LPARAM(Message.LParam);
  TShiftState Shift = KeysToShiftState(Message.WParam);
  // Runs before the events, so a window's default procedure sees the press first; for windowless
  // controls it handles no mouse messages.
  DefaultHandler(Message);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      // csClicked marks that the press started here; Click waits for the release.
      if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
      if (Message.Msg == WM_LBUTTONDBLCLK) {
        Shift.Include(ssDouble);
        // DblClick fires before MouseDown, and MouseDown then carries ssDouble.
        if (FControlStyle.Contains(csDoubleClicks)) DblClick();
      }
      MouseDown(mbLeft, Shift, X, Y);
      break;
    case WM_LBUTTONUP: {
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
      bool Clicked = FControlState.Contains(csClicked);
      FControlState.Exclude(csClicked);
      TRect R = ClientRect();
      TPoint P = Point(X, Y);
      // Click needs both a press that began here and a release inside the client rect: press, drag
      // out, release gives no Click.
      if (Clicked && PtInRect(&R, P)) Click();
      MouseUp(mbLeft, Shift, X, Y);
      break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      MouseDown(mbRight, Shift, X, Y);
      break;
    case WM_RBUTTONUP:
      MouseUp(mbRight, Shift, X, Y);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      MouseDown(mbMiddle, Shift, X, Y);
      break;
    case WM_MBUTTONUP:
      MouseUp(mbMiddle, Shift, X, Y);
      break;
    case WM_MOUSEMOVE:
      MouseMove(Shift, X, Y);
      break;
  }
}

void TControl::Dispatch(TMessage& Message) {
  if (IsMouseMessage(Message.Msg)) {
    HandleMouse(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_CONTEXTMENU:
      if (FPopupMenu && FPopupMenu->AutoPopup()) {
        TPoint P = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        // A keyboard request (Shift+F10, menu key) arrives as -1,-1, so the menu opens at the
        // control's top-left corner in screen coordinates.
        if (P.x == -1 && P.y == -1) P = ClientToScreen(Point(0, 0));
        FPopupMenu->SetPopupComponent(this);
        FPopupMenu->Popup(P.x, P.y);
        // Nonzero Result marks the menu as shown, so DefaultHandler does not pass the request on.
        Message.Result = 1;
        return;
      }
      DefaultHandler(Message);
      return;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        SetColor(FParent->Color());
        // SetColor cleared the flag; setting it back keeps the control following later parent
        // changes.
        FParentColor = true;
      }
      return;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        // See FontChanged; the flag is reset also when Assign throws, before the exception goes
        // on.
        FSyncingFont = true;
        try {
          FFont->Assign(FParent->Font());
        } catch (...) {
          FSyncingFont = false;
          throw;
        }
        FSyncingFont = false;
      }
      return;
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      // Repaints the area on both show and hide, since SetVisible already changed FVisible.
      InvalidateArea();
      return;
  }
  // Our own notifications never reach Windows.
  if (Message.Msg >= CM_BASE && Message.Msg < CN_BASE + 0x400) return;
  DefaultHandler(Message);
}

// A windowless control keeps its text in FText; these three messages make GetText and SetText work
// the same with or without a window, and other messages are ignored with Result 0.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      auto* Buffer = reinterpret_cast<char*>(Message.LParam);
      size_t Room = Message.WParam;
      // No buffer or no room: nothing is written, not even a terminator.
      if (!Buffer || Room == 0) {
        Message.Result = 0;
        return;
      }
      // Leaves room for the terminator: room 5 and text "Button" write "Butt" and return 4.
      size_t N = std::min(FText.size(), Room - 1);
      std::memcpy(Buffer, FText.data(), N);
      Buffer[N] = '\0';
      Message.Result = static_cast<LRESULT>(N);
      return;
    }
    case WM_GETTEXTLENGTH:
      Message.Result = static_cast<LRESULT>(FText.size());
      return;
    case WM_SETTEXT: {
      auto* Text = reinterpret_cast<const char*>(Message.LParam);
      // A null pointer clears the text.
      FText = Text ? Text : "";
      Message.Result = TRUE;
      return;
    }
  }
}

// ---- TWinControl ------------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(TBrush::Create()) {
  // The brush tracks the control's colour (CM_COLORCHANGED updates it) and serves for erasing and
  // for CTLCOLOR answers.
  FBrush->SetColor(FColor);
}

TWinControl::~TWinControl() {
  // Only unhooks the window from this object; no DestroyWindow is called here.
  if (FHandle) DetachHandle();  // a window we could not destroy must not reach a dead object
  FBrush->Free();
}

TControl* TWinControl::Controls(int Index) const {
  // Out-of-range indexes throw EListError naming the index.
  if (Index < 0 || Index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FControls[static_cast<size_t>(Index)];
}

bool TWinControl::ContainsControl(TControl* Control) const {
  // True for this control itself and for every descendant, found by climbing the child's parent
  // chain.
  for (; Control; Control = Control->Parent())
    if (Control == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* AControl) {
  // Null and an existing child are ignored, so a control is never listed twice.
  if (!AControl || AControl->FParent == this) return;
  // RemoveControl passes KeepWindow false, so the old window goes; SetParent avoids this by
  // removing with Move first.
  if (AControl->FParent) AControl->FParent->RemoveControl(AControl);
  AControl->FParent = this;
  FControls.push_back(AControl);
  auto* W = dynamic_cast<TWinControl*>(AControl);
  // Windowed children join the end of the tab order.
  if (W) FTabList.push_back(W);
  // The child picks up colour, font and hint setting from its new parent, each only if it inherits
  // them.
  AControl->Perform(CM_PARENTCOLORCHANGED);
  AControl->Perform(CM_PARENTFONTCHANGED);
  AControl->Perform(CM_PARENTSHOWHINTCHANGED);
  if (W) {
    // An existing window moves under this window; if this one has none yet, the child's window is
    // destroyed and recreated later with this one.
    if (W->FHandle) {
      if (FHandle) ::SetParent(W->FHandle, FHandle);
      else W->DestroyHandle();
    } else if (FHandle && !ComponentState().Contains(csDestroying)) {
      W->CreateHandle();
    }
  }
  if (AControl->FAlign != alNone) Realign();
  AControl->UpdateAnchorRules();
  AControl->Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) { DoRemoveControl(AControl, false); }

void TWinControl::DoRemoveControl(TControl* AControl, bool KeepWindow) {
  if (!AControl || AControl->FParent != this) return;
  // The form hears of the removal while the control is still a child here.
  if (TCustomForm* Form = GetParentForm(this)) Form->ControlRemoving(AControl);
  if (t_CaptureControl == AControl) t_CaptureControl = nullptr;
  if (t_MouseControl) {
    auto* Container = dynamic_cast<TWinControl*>(AControl);
    // The tracked mouse control is dropped when it is the removed control or lies inside it.
    if (t_MouseControl == AControl || (Container && Container->ContainsControl(t_MouseControl)))
      t_MouseControl = nullptr;
  }
  // InvalidateArea needs FParent, so the old area is marked before the link is cut.
  AControl->InvalidateArea();
  auto* W = dynamic_cast<TWinControl*>(AControl);
  // KeepWindow is true only for SetParent's move between two live windows.
  if (W && !KeepWindow) W->DestroyHandle();
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  if (W) FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), W), FTabList.end());
  AControl->FParent = nullptr;
  // Remaining aligned controls take over the freed space.
  if (AControl->FAlign != alNone) Realign();
}

TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls) {
  // Reverse order finds the topmost control first.
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
    TControl* C = *It;
    if (!AllowWinControls && C->IsWindowed()) continue;
    if (!C->FVisible || (!AllowDisabled && !C->FEnabled)) continue;
    TRect R = C->BoundsRect();
    // PtInRect excludes the right and bottom edges: a 10-pixel-wide control at 0 does not contain
    // x = 10.
    if (PtInRect(&R, P)) return C;
  }
  return nullptr;
}

// ---- Window ---------------------------------------------------------------------------------------

HWND TWinControl::Handle() {
  // Creates the window on demand, together with its parents, and may throw.
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (FHandle) return;
  // The parent's CreateHandle creates its children's windows, so this one may exist afterwards.
  if (FParent) FParent->HandleNeeded();  // creates this one's window too
  if (!FHandle) CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  // FText keeps the caption saved by DestroyWnd, so a recreated window gets its text back.
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) Params.Style |= WS_CLIPCHILDREN;
  if (FVisible) Params.Style |= WS_VISIBLE;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // With no parent control, FParentWindow names an outside window to attach to.
  Params.WndParent = FParent ? FParent->FHandle : FParentWindow;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // The window class takes the C++ class name; CreateWnd registers it.
  Params.WinClassName = ClassName();
}

// A system class already exists and has its own procedure; AttachHandle later subclasses it.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ClassName) {
  Params.WinClassName = ClassName;
  Params.SystemClass = true;
}

// Children are created only after this window exists, and only those still parented here and still
// without a window.
void TWinControl::CreateHandle() {
  if (FHandle) return;
  CreateWnd();
  for (TControl* C : FControls)
    if (auto* W = dynamic_cast<TWinControl*>(C); W && !W->FHandle && W->FParent == this) W->CreateHandle();
  // Alignment requested while there was no window is done now.
  if (FAlignNeeded) Realign();
}

void TWinControl::CreateWnd() {
  TCreateParams Params;
  CreateParams(Params);
  // Thrown before any Win32 call, so no half-made window is left behind.
  if ((Params.Style & WS_CHILD) && !Params.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  if (!Params.SystemClass) {
    // Own classes get ControlWindowProc as class procedure, so the first messages already reach
    // the control.
    Params.WindowClass.lpfnWndProc = &ControlWindowProc;
    Params.WindowClass.lpszClassName = Params.WinClassName.c_str();
    RegisterModuleWindowClass(Params.WindowClass);
  }
  CreateWindowHandle(Params);
  // Failed creation raises the system error; FHandle stays null.
  if (!FHandle) RaiseLastOSError();
  // Windows may adjust the requested size, so the fields are read back from the window.
  UpdateBounds();
  // A subclassed standard control gets the font through its original procedure directly.
  if (FSubclassed)
    CallWindowProcA(FDefWndProc, FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), FALSE);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  // Saved and restored so a window created from a handler during another creation does not lose
  // the outer control.
  TWinControl* Saved = t_CreatingControl;
  // System class windows do not start in ControlWindowProc, so they must not claim the pointer.
  t_CreatingControl = Params.SystemClass ? nullptr : this;
  HWND Wnd = CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                             Params.Style, Params.X, Params.Y, Params.Width, Params.Height,
                             Params.WndParent, nullptr, ModuleInstance(), Params.Param);
  t_CreatingControl = Saved;
  if (!Wnd) return;
  // Own class windows were normally attached on their first message; AttachHandle runs only when
  // that did not happen.
  if (Params.SystemClass) AttachHandle(Wnd, true);
  else if (!FHandle) AttachHandle(Wnd, false);
}

// The property lets ControlWindowProc and FindControl reach the control from the HWND.
void TWinControl::AttachHandle(HWND Wnd, bool Subclass) {
  FHandle = Wnd;
  SetPropA(Wnd, ControlPropertyName().c_str(), this);
  FSubclassed = Subclass;
  if (Subclass) {
    // SetWindowLongPtrA returns the previous procedure; DefaultHandler sends unhandled messages to
    // it.
    FDefWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindowProc)));
  } else {
    FDefWndProc = &DefWindowProcA;
  }
}

// FHandle is cleared first, so reentrant calls see no window and stop.
void TWinControl::DetachHandle() {
  HWND Wnd = FHandle;
  FHandle = nullptr;
  if (!Wnd) return;
  RemovePropA(Wnd, ControlPropertyName().c_str());
  // The original procedure comes back only if ours is still on top; a later subclass above it
  // would otherwise be cut out.
  if (FSubclassed &&
      GetWindowLongPtrA(Wnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ControlWindowProc))
    SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefWndProc));
  if (t_MouseControl && ContainsControl(t_MouseControl)) t_MouseControl = nullptr;
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  // Children first, depth first, so each saves its own text; the list is copied because
  // destruction can change it.
  for (TWinControl* W : std::vector<TWinControl*>(FTabList)) W->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // Text is read while the window still exists so re-creation can restore it.
  FText = GetText();
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  HWND Wnd = FHandle;
  // Handlers running inside DestroyWindow can see that the window is going.
  FControlState.Include(csDestroyingHandle);
  DestroyWindow(Wnd);
  // Still set when DestroyWindow failed (a window of another thread): the window forgets us.
  if (FHandle == Wnd) DetachHandle();
  FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::RecreateWnd() {
  // Without a window there is nothing to rebuild; the next creation uses the new parameters
  // anyway.
  if (!FHandle) return;
  DestroyHandle();
  HandleNeeded();
}

// Only the masked bits come from CreateParams: with Mask WS_TABSTOP and TabStop now false, that
// bit is cleared and all others keep their current values.
void TWinControl::UpdateStyleBits(DWORD Mask, DWORD ExMask) {
  if (!FHandle) return;
  TCreateParams Params;
  CreateParams(Params);
  auto Cur = static_cast<DWORD>(GetWindowLongPtrA(FHandle, GWL_STYLE));
  auto CurEx = static_cast<DWORD>(GetWindowLongPtrA(FHandle, GWL_EXSTYLE));
  DWORD New = (Cur & ~Mask) | (Params.Style & Mask);
  DWORD NewEx = (CurEx & ~ExMask) | (Params.ExStyle & ExMask);
  if (New == Cur && NewEx == CurEx) return;
  if (New != Cur) SetWindowLongPtrA(FHandle, GWL_STYLE, static_cast<LONG_PTR>(New));
  if (NewEx != CurEx) SetWindowLongPtrA(FHandle, GWL_EXSTYLE, static_cast<LONG_PTR>(NewEx));
  // SWP_FRAMECHANGED makes Windows recompute the frame for the new style.
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::SetParentWindow(HWND Value) {
  if (FParentWindow == Value) return;
  FParentWindow = Value;
  // A parented control's window follows FParent; without a window the value is used at creation.
  if (FParent || !FHandle) return;
  // In place: a child needs WS_CHILD before it gets its parent, a top-level window after.
  if (Value) {
    UpdateStyleBits(WS_CHILD | WS_POPUP, 0);
    ::SetParent(FHandle, Value);
  } else {
    ::SetParent(FHandle, nullptr);
    UpdateStyleBits(WS_CHILD | WS_POPUP, 0);
  }
  // Coordinates are now relative to the new parent or the screen, so bounds are read again.
  UpdateBounds();
}

LRESULT CALLBACK TWinControl::ControlWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* Control = static_cast<TWinControl*>(GetPropA(Wnd, ControlPropertyName().c_str()));
  if (!Control) {
    // Messages like WM_NCCREATE arrive inside CreateWindowExA before the property exists; the
    // creating control claims the window, and clearing the pointer keeps later windows from being
    // claimed by it.
    Control = t_CreatingControl;
    // No control at all: the window gets default handling.
    if (!Control) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    t_CreatingControl = nullptr;
    Control->AttachHandle(Wnd, false);
  }
  TMessage Message{Msg, WParam, LParam, 0};
  Control->MainWndProc(Message);
  return Message.Result;
}

void TWinControl::MainWndProc(TMessage& Message) {
  // Exceptions must not cross back into Windows through the callback; they are reported, and a
  // failure while reporting is dropped.
  try {
    FWindowProc(Message);
  } catch (...) {
    try {
      Application->HandleException(this);
    } catch (...) {
    }
  }
  // A handler may have freed the control: only the last message of a window looks at it again.
  if (Message.Msg == WM_NCDESTROY && FHandle) DetachHandle();
}

// With a window, unhandled messages go to the original procedure; without one, the text emulation
// answers.
void TWinControl::DefaultHandler(TMessage& Message) {
  if (FHandle) {
    Message.Result = CallWindowProcA(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  TControl::DefaultHandler(Message);
}

// ---- Bounds -----------------------------------------------------------------------------------------

void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  RECT R;
  // Window rects are in screen coordinates; a child's are converted into its parent's client
  // coordinates, a top-level window keeps screen ones.
  if (!GetWindowRect(FHandle, &R)) return;
  if (GetWindowLongPtrA(FHandle, GWL_STYLE) & WS_CHILD)
    if (HWND P = GetParent(FHandle)) MapWindowPoints(HWND_DESKTOP, P, reinterpret_cast<POINT*>(&R), 2);
  int L = R.left, T = R.top, W = R.right - R.left, H = R.bottom - R.top;
  if (L == FLeft && T == FTop && W == FWidth && H == FHeight) return;
  bool Sized = W != FWidth || H != FHeight;
  StoreBounds(L, T, W, H);
  UpdateAnchorRules();
  if (Sized) {
    // Children reposition only when the size changed, not on a move.
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();  // no handler runs on a half-read form
  }
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  Constraints()->Apply(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  if (FHandle) {
    // The window may refuse or adjust the request, so the fields come from the window through
    // UpdateBounds, not from the arguments.
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateBounds();
  } else {
    StoreBounds(ALeft, ATop, AWidth, AHeight);
    UpdateAnchorRules();
    // Without a window the fields are set directly and children align to the new size at once.
    Realign();
  }
  // An aligned control makes its parent lay out its siblings again.
  RequestAlign();
}

// Without a window the frame is estimated: AdjustWindowRectEx on an empty rect gives the frame
// size, so width 100 with a 2-pixel border each side gives client width 96.
TRect TWinControl::ClientRect() {
  if (FHandle) {
    RECT R;
    GetClientRect(FHandle, &R);
    return R;
  }
  TCreateParams Params;
  CreateParams(Params);
  RECT Frame{0, 0, 0, 0};
  AdjustWindowRectEx(&Frame, Params.Style, HasMenuBar(), Params.ExStyle);
  return Rect(0, 0, FWidth - (Frame.right - Frame.left), FHeight - (Frame.bottom - Frame.top));
}

void TWinControl::SetClientSize(int AWidth, int AHeight) {
  // The frame size is added back: a wanted client width 200 with a 4-pixel frame gives width 204.
  TRect C = ClientRect();
  SetBounds(FLeft, FTop, AWidth + (FWidth - C.right), AHeight + (FHeight - C.bottom));
}

TPoint TWinControl::ClientOrigin() {
  POINT P{0, 0};
  ::ClientToScreen(Handle(), &P);
  return P;
}

void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::EnableAlign() {
  // Counts nested disables; only the last enable does the alignment that was asked for meanwhile,
  // and a count already at 0 stays there.
  if (FAlignLevel > 0 && --FAlignLevel == 0 && FAlignNeeded) Realign();
}

void TWinControl::Realign() {
  TComponentState State = ComponentState();
  // Deferred work is remembered in FAlignNeeded and done by EnableAlign, Loaded or CreateHandle.
  if (FAlignLevel > 0 || State.Contains(csLoading) || State.Contains(csDestroying)) {
    FAlignNeeded = true;
    return;
  }
  FAlignNeeded = false;
  TRect R = ClientRect();
  // The rectangle passes through AdjustClientRect before aligned children use it up.
  AdjustClientRect(R);
  AlignControls(nullptr, R);
  // Anchors are applied after alignment, against the current client size.
  AnchorControls();
}

void TWinControl::AnchorControls() {
  if (FControls.empty()) return;
  TRect R = ClientRect();
  // FAnchoring stops children's SetBounds from resetting their anchor bases; it is reset if a
  // child throws.
  FAnchoring = true;
  try {
    // Iterates a copy, since SetBounds handlers may change the child list.
    for (TControl* C : std::vector<TControl*>(FControls)) C->ApplyAnchorRules(R.right, R.bottom);
  } catch (...) {
    FAnchoring = false;
    throw;
  }
  FAnchoring = false;
}

void TWinControl::AlignControls(TControl*, TRect& R) {
  // alNone and alCustom children are left to anchors and other code.
  bool Any = std::any_of(FControls.begin(), FControls.end(),
                         [](TControl* C) { return C->FAlign != alNone && C->FAlign != alCustom; });
  if (!Any) return;
  // Raising the level defers the Realign each child's SetBounds requests on this parent, so it
  // does not recurse into this pass.
  ++FAlignLevel;
  try {
    // Order: top and bottom bars take the full width, left and right ones fit between them, and
    // client takes what is left.
    for (TAlign A : {alTop, alBottom, alLeft, alRight, alClient}) {
      std::vector<TControl*> List;
      for (TControl* C : FControls)
        if (C->FAlign == A && C->FVisible) List.push_back(C);
      // Sorting by current position keeps the visual stacking: tops by top edge, bottoms by bottom
      // edge with the lowest first; stable_sort keeps list order on ties.
      std::stable_sort(List.begin(), List.end(), [A](TControl* X, TControl* Y) {
        switch (A) {
          case alTop: return X->FTop < Y->FTop;
          case alBottom: return X->FTop + X->FHeight > Y->FTop + Y->FHeight;
          case alLeft: return X->FLeft < Y->FLeft;
          case alRight: return X->FLeft + X->FWidth > Y->FLeft + Y->FWidth;
          default: return false;
        }
      });
      for (TControl* C : List) {
        // Recomputed per control because R shrinks after each one.
        int W = R.right - R.left, H = R.bottom - R.top;
        switch (A) {
          case alTop:
            // Example: R 0,0,300,200 and top controls of height 20 and 30 go to tops 0 and 20,
            // leaving R.top at 50.
            C->SetBounds(R.left, R.top, W, C->FHeight);
            R.top += C->FHeight;
            break;
          case alBottom:
            C->SetBounds(R.left, R.bottom - C->FHeight, W, C->FHeight);
            R.bottom -= C->FHeight;
            break;
          case alLeft:
            C->SetBounds(R.left, R.top, C->FWidth, H);
            R.left += C->FWidth;
            break;
          case alRight:
            C->SetBounds(R.right - C->FWidth, R.top, C->FWidth, H);
            R.right -= C->FWidth;
            break;
          default:
            // Every alClient control gets the same remaining rectangle; negative sizes become 0.
            C->SetBounds(R.left, R.top, std::max(W, 0), std::max(H, 0));
            break;
        }
      }
    }
  } catch (...) {
    --FAlignLevel;
    throw;
  }
  --FAlignLevel;
  // Requests raised by this pass are dropped, since all children are now placed.
  FAlignNeeded = false;
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // A tab order streamed in during loading is applied now, when all siblings are in the tab list.
  if (FPendingTabOrder >= 0) {
    UpdateTabOrder(FPendingTabOrder);
    FPendingTabOrder = -1;
  }
  // Catches up on alignment deferred during loading.
  Realign();
}

void TWinControl::BeforeDestroyComponents() {
  // The windows go while the owned components are still alive (marked as being destroyed).
  DestroyHandle();
  while (!FControls.empty()) {
    TControl* Last = FControls.back();
    // Free normally removes the child through its parent; the pop_back check stops the loop from
    // spinning on a child that stayed.
    Last->Free();  // takes itself out of the list
    if (!FControls.empty() && FControls.back() == Last) FControls.pop_back();
  }
  FTabList.clear();
  TControl::BeforeDestroyComponents();
}

// ---- Tab order and focus ----------------------------------------------------------------------------

int TWinControl::TabOrder() const {
  // Position in the parent's tab list; -1 without parent or when not listed.
  if (!FParent) return -1;
  const auto& L = FParent->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TWinControl::SetTabOrder(int Value) {
  // While loading, siblings are not all inserted yet, so the order is kept for Loaded.
  if (ComponentState().Contains(csLoading)) FPendingTabOrder = Value;
  else UpdateTabOrder(Value);
}

void TWinControl::UpdateTabOrder(int Value) {
  if (!FParent) return;
  auto& L = FParent->FTabList;
  int Cur = TabOrder();
  if (Cur < 0) return;
  int Count = static_cast<int>(L.size());
  // Out-of-range values, negative ones included, mean last: with 3 siblings, 7 becomes 2.
  if (Value < 0 || Value >= Count) Value = Count - 1;
  if (Value == Cur) return;
  // Erase then insert: moving from 0 to 2 in a list of 3 puts the control last.
  L.erase(L.begin() + Cur);
  L.insert(L.begin() + Value, this);
}

void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  // Keeps the window's WS_TABSTOP bit in step with the field.
  UpdateStyleBits(WS_TABSTOP, 0);
  Perform(CM_TABSTOPCHANGED);
}

bool TWinControl::CanFocus() {
  TCustomForm* Form = GetParentForm(this);
  // Checks visibility and enabling up to, not including, the form; without a form the whole chain
  // is checked.
  for (TControl* C = this; C && C != Form; C = C->Parent())
    if (!C->Visible() || !C->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  TCustomForm* Form = GetParentForm(this);
  // Focus goes through the form so it records the focused control; a form or formless control
  // focuses its window directly.
  if (Form && Form != this) Form->FocusControl(this);
  else ::SetFocus(Handle());
}

// No window means no focus.
bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// Pre-order: each child comes before its own children, giving the order Tab walks.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* W : FTabList) {
    List.push_back(W);
    W->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty()) return nullptr;
  auto Count = static_cast<int>(List.size());
  auto It = std::find(List.begin(), List.end(), CurControl);
  // Not found: forward starts at the last entry so the first step wraps to 0; backward starts at 0
  // so the first step goes to the last.
  int Start = It == List.end() ? (GoForward ? Count - 1 : 0) : static_cast<int>(It - List.begin());
  int I = Start;
  do {
    // Wraps around and stops after a full circle: Count 4, Start 3, forward visits 0, 1, 2, 3.
    I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
    TWinControl* C = List[static_cast<size_t>(I)];
    // CheckParent limits the choice to direct children of this control.
    if (C != CurControl && C->CanFocus() && (!CheckTabStop || C->TabStop()) &&
        (!CheckParent || C->Parent() == this))
      return C;
  } while (I != Start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // Without the tab-stop check the search stays among direct children.
  if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
    Next->SetFocus();
}

bool TWinControl::DoDialogKey(WORD Key) {
  // Only Enter and Escape count as dialog keys here.
  if (Key != VK_RETURN && Key != VK_ESCAPE) return false;
  // The key goes along (as Windows passes it), so a control may claim Enter and leave Escape.
  if (Perform(WM_GETDLGCODE, Key) & DLGC_WANTALLKEYS) return false;
  TCustomForm* Form = GetParentForm(this);
  // Read before the form handles the key, since a handler may destroy this window or control.
  HWND Wnd = FHandle;
  // A zero Result means no control of the form used the key.
  if (!Form || !Form->Perform(CM_DIALOGKEY, Key, 0)) return false;
  // Used up: the character TranslateMessage queued for it must not reach the control.
  MSG Char;
  // Only a queued Enter or Escape character is removed; other characters stay.
  if (Wnd && PeekMessageA(&Char, Wnd, WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
      (Char.wParam == '\r' || Char.wParam == VK_ESCAPE))
    PeekMessageA(&Char, Wnd, WM_CHAR, WM_CHAR, PM_REMOVE);
  return true;
}

bool TWinControl::WantsTab() {
  // Perform reaches the window's procedure, so standard controls such as edits answer for
  // themselves.
  return (Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) != 0;
}

void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }

bool TWinControl::DoKeyDown(WORD& Key, TShiftState Shift) {
  // A handler consumes the key by setting it to 0.
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  return Key == 0;
}

bool TWinControl::DoKeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
  return Key == 0;
}

void TWinControl::NotifyControls(UINT Msg) {
  for (TControl* C : std::vector<TControl*>(FControls)) C->Perform(Msg);
}

// ---- Messages ---------------------------------------------------------------------------------------

void TWinControl::TrackMouseTarget(TControl* Target) {
  // Enter and leave fire only on a change, leave first.
  if (t_MouseControl != Target) {
    TControl* Old = t_MouseControl;
    t_MouseControl = Target;
    if (Old) Old->Perform(CM_MOUSELEAVE);
    if (Target) Target->Perform(CM_MOUSEENTER);
  }
  // TME_LEAVE tracking ends after each WM_MOUSELEAVE, so it is armed again on every move.
  TRACKMOUSEEVENT Track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, FHandle, 0};
  TrackMouseEvent(&Track);
}

bool TWinControl::RouteMouseToChild(TMessage& Message) {
  TPoint P = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  TControl* Target = nullptr;
  // A captured windowless child of this window gets every mouse message, even outside its bounds.
  if (t_CaptureControl && t_CaptureControl->FParent == this) {
    Target = t_CaptureControl;
  } else if (!t_CaptureControl || GetCapture() != FHandle) {
    TControl* C = ControlAtPos(P, false);
    // Windowed children have their own windows and get mouse messages directly.
    if (C && !C->IsWindowed()) Target = C;
  }
  if (Message.Msg == WM_MOUSEMOVE && FHandle) TrackMouseTarget(Target ? Target : this);
  if (!Target) return false;
  // Coordinates become the child's: point 50,30 over a child at 40,10 arrives as 10,20; negative
  // values survive the 16-bit packing through GET_X_LPARAM's sign extension.
  Message.Result = Target->Perform(Message.Msg, Message.WParam,
                                   MAKELPARAM(P.x - Target->FLeft, P.y - Target->FTop));
  return true;
}

void TWinControl::WndProc(TMessage& Message) {
  // A message taken by a windowless child skips this control's own mouse handling.
  if (IsMouseMessage(Message.Msg) && RouteMouseToChild(Message)) return;
  TControl::WndProc(Message);
}

void TWinControl::ReflectToChild(TMessage& Message, HWND Child) {
  // Sent to the child's window, so subclasses installed on it see the reflected message too.
  if (Child && Child != FHandle && FindControl(Child)) {
    Message.Result = SendMessageA(Child, CN_BASE + Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  DefaultHandler(Message);
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The child HWND arrives in LParam and answers in its CN_ form.
      ReflectToChild(Message, reinterpret_cast<HWND>(Message.LParam));
      return;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A zero LParam comes from menus, accelerators or the window's own scroll bars, which are
      // handled here instead.
      if (Message.LParam) {
        ReflectToChild(Message, reinterpret_cast<HWND>(Message.LParam));
        return;
      }
      break;
    case WM_NOTIFY:
      if (auto* Header = reinterpret_cast<NMHDR*>(Message.LParam)) {
        ReflectToChild(Message, Header->hwndFrom);
        return;
      }
      break;
    case WM_DRAWITEM:
      // Owner-drawn menu items have no child window to reflect to.
      if (auto* Item = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam); Item && Item->CtlType != ODT_MENU) {
        ReflectToChild(Message, Item->hwndItem);
        return;
      }
      break;
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
      // The reflected request is answered by this control: the DC gets its font and brush colours,
      // and the brush handle goes back to Windows as the Result.
      auto DC = reinterpret_cast<HDC>(Message.WParam);
      SetTextColor(DC, ColorToRGB(Font()->Color()));
      SetBkColor(DC, ColorToRGB(FBrush->Color()));
      Message.Result = reinterpret_cast<LRESULT>(FBrush->Handle());
      return;
    }
    case WM_ERASEBKGND:
      // Subclassed standard controls erase and paint themselves.
      if (!FSubclassed) {
        // Result 1 tells Windows the background is erased.
        EraseBackground(reinterpret_cast<HDC>(Message.WParam));
        Message.Result = 1;
        return;
      }
      break;
    case WM_PAINT:
      if (!FSubclassed) {
        PaintHandler(Message);
        return;
      }
      break;
    case WM_PRINTCLIENT:
      if (!FSubclassed) {
        auto DC = reinterpret_cast<HDC>(Message.WParam);
        // Through the window, so that whoever subclassed it (a background painter) draws it.
        if (Message.LParam & PRF_ERASEBKGND) SendMessageA(FHandle, WM_ERASEBKGND, Message.WParam, 0);
        // The window content first, then the windowless children over it.
        PaintWindow(DC);
        PaintControls(DC, nullptr);
        return;
      }
      break;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      // The default procedure runs first, then the fields are read back from the window.
      DefaultHandler(Message);
      UpdateBounds();
      return;
    case WM_SETFOCUS:
      DefaultHandler(Message);
      // The form records the focused control before OnEnter runs.
      if (TCustomForm* Form = GetParentForm(this)) Form->SetFocusedControl(this);
      DoEnter();
      return;
    case WM_KILLFOCUS:
      DefaultHandler(Message);
      DoExit();
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto Key = static_cast<WORD>(Message.WParam);
      // A zeroed key ends handling; a changed key is written back so later steps and the default
      // procedure see it.
      if (DoKeyDown(Key, KeyboardShiftState())) return;
      Message.WParam = Key;
      // Tab without WantsTab moves focus within the form; GetKeyState non-negative means Shift is
      // up, so forward.
      if (Key == VK_TAB && Message.Msg == WM_KEYDOWN && !WantsTab())
        if (TCustomForm* Form = GetParentForm(this); Form && Form != this) {
          Form->SelectNext(this, GetKeyState(VK_SHIFT) >= 0, true);
          return;
        }
      // WM_SYSKEYDOWN is left out of dialog key handling.
      if (Message.Msg == WM_KEYDOWN && DoDialogKey(Key)) return;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto Key = static_cast<WORD>(Message.WParam);
      if (OnKeyUp) OnKeyUp(this, Key, KeyboardShiftState());
      // A handler that zeroed the key swallows the message.
      if (Key == 0) return;
      Message.WParam = Key;
      break;
    }
    case WM_CHAR: {
      auto Key = static_cast<char>(Message.WParam);
      if (DoKeyPress(Key)) return;
      // Through unsigned char so characters above 127 are not sign-extended: a char of -23 becomes
      // 233.
      Message.WParam = static_cast<unsigned char>(Key);
      // Drops the tab character that matches the keydown which already moved focus.
      if (Key == '\t' && !WantsTab() && GetParentForm(this) && GetParentForm(this) != this) return;
      break;
    }
    case WM_SETCURSOR:
      // Only for this window's own client area; messages coming up from child windows carry the
      // child's HWND.
      if (reinterpret_cast<HWND>(Message.WParam) == FHandle && LOWORD(Message.LParam) == HTCLIENT) {
        // A screen-wide cursor overrides all; otherwise the windowless child under the mouse or
        // this control chooses.
        TCursor Cur = Screen->Cursor();
        if (Cur == crDefault) {
          POINT P;
          GetCursorPos(&P);
          ::ScreenToClient(FHandle, &P);
          TControl* C = ControlAtPos(P, false);
          Cur = C ? C->Cursor() : FCursor;
        }
        // Still crDefault: the default procedure sets the class cursor.
        if (Cur != crDefault) {
          ::SetCursor(Screen->Cursors(Cur));
          Message.Result = 1;
          return;
        }
      }
      break;
    case WM_MOUSELEAVE:
      // Cleared before CM_MOUSELEAVE runs, so the handler sees no tracked control.
      if (t_MouseControl && (t_MouseControl == this || t_MouseControl->FParent == this)) {
        TControl* Old = t_MouseControl;
        t_MouseControl = nullptr;
        Old->Perform(CM_MOUSELEAVE);
      }
      break;
    case WM_CONTEXTMENU: {
      // Some common controls (Wine's tree view) ask their parent: the child's menu answers.
      auto* From = FindControl(reinterpret_cast<HWND>(Message.WParam));
      // WParam names the window that was clicked; a child control with its own menu is asked
      // first.
      if (From && From != this && From->PopupMenu() && ContainsControl(From)) {
        Message.Result = From->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
        return;
      }
      TPoint P = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      // Keyboard requests (-1,-1) carry no point to hit test.
      if (FHandle && !(P.x == -1 && P.y == -1)) {
        POINT C = P;
        ::ScreenToClient(FHandle, &C);
        TControl* Child = ControlAtPos(C, false);
        if (Child && Child->PopupMenu()) {
          Message.Result = Child->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
          return;
        }
      }
      break;
    }
    case CM_DIALOGKEY:
      // Children are asked in list order and the first nonzero answer wins; the list is copied
      // because handlers may change it.
      for (TControl* C : std::vector<TControl*>(FControls))
        if (C->IsWindowed() && (Message.Result = C->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam)) != 0)
          return;
      // No child took the key: Result stays 0.
      return;
    case WM_GETMINMAXINFO: {
      // The default procedure fills defaults first; only nonzero limits replace them.
      DefaultHandler(Message);
      auto* Info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
      const TSizeConstraints* Limits = Constraints();
      if (Limits->MinWidth() > 0) Info->ptMinTrackSize.x = Limits->MinWidth();
      if (Limits->MinHeight() > 0) Info->ptMinTrackSize.y = Limits->MinHeight();
      if (Limits->MaxWidth() > 0) Info->ptMaxTrackSize.x = Limits->MaxWidth();
      if (Limits->MaxHeight() > 0) Info->ptMaxTrackSize.y = Limits->MaxHeight();
      return;
    }
    case CM_COLORCHANGED:
      // The brush follows the colour, then children with ParentColor pick it up.
      FBrush->SetColor(FColor);
      NotifyControls(CM_PARENTCOLORCHANGED);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      // Subclassed standard controls are given the new font and told to redraw.
      if (FHandle && FSubclassed)
        CallWindowProcA(FDefWndProc, FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont->Handle()), TRUE);
      NotifyControls(CM_PARENTFONTCHANGED);
      Invalidate();
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_ENABLEDCHANGED:
      // The window's enabled state follows the field.
      if (FHandle) EnableWindow(FHandle, FEnabled);
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      // SW_SHOWNOACTIVATE shows the window without taking activation.
      if (FHandle) ShowWindow(FHandle, FVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
      return;
  }
  TControl::Dispatch(Message);
}

// ---- Painting ---------------------------------------------------------------------------------------

void TWinControl::PaintHandler(TMessage& Message) {
  // WParam holds a DC when the paint is sent by PaintControls or similar callers; otherwise
  // BeginPaint supplies one.
  TPaintScope Paint(FHandle, reinterpret_cast<HDC>(Message.WParam));
  PaintWindow(Paint.DC());
  PaintControls(Paint.DC(), nullptr);
}

// Paints nothing here; TCustomControl supplies drawing through its canvas.
void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  // First skips the controls before it; a control not in the list gives an empty range.
  auto Start = First ? std::find(FControls.begin(), FControls.end(), First) : FControls.begin();
  // A copy, since paint handlers may change the child list.
  std::vector<TControl*> List(Start, FControls.end());
  for (TControl* C : List) {
    if (C->IsWindowed() || !C->FVisible) continue;
    TRect R = C->BoundsRect();
    // Controls outside the clip region are skipped.
    if (!RectVisible(DC, &R)) continue;
    // Saved per control, so one control's clip and origin never carry over to the next.
    TSavedDC Saved(DC);
    IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
    // The origin moves so the child draws at 0,0.
    OffsetViewportOrgEx(DC, R.left, R.top, nullptr);
    // A WM_PAINT with a DC in WParam makes TGraphicControl::Dispatch paint into that DC.
    C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  }
}

void TWinControl::EraseBackground(HDC DC) {
  RECT R;
  GetClientRect(FHandle, &R);
  FillRect(DC, &R, FBrush->Handle());
  // Unless marked opaque, the parent's picture is drawn over the fill, so the control shows its
  // parent behind it.
  if (!FControlStyle.Contains(csOpaque)) PaintParentBackground(DC);
}

void TWinControl::PaintParentBackground(HDC DC) {
  HWND Parent = GetParent(FHandle);
  // Only child windows have a parent picture to show.
  if (!Parent || !(GetWindowLongPtrA(FHandle, GWL_STYLE) & WS_CHILD)) return;
  POINT Origin{0, 0};
  // This window's origin in the parent's client coordinates: a child at 30,20 shifts the viewport
  // by -30,-20 so the parent's drawing lines up.
  MapWindowPoints(FHandle, Parent, &Origin, 1);
  TSavedDC Saved(DC);
  OffsetViewportOrgEx(DC, -Origin.x, -Origin.y, nullptr);
  // The parent paints its own background and windowless children; windowed siblings are not drawn.
  SendMessageA(Parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT | PRF_ERASEBKGND);
}

// ---- TSizeConstraints -------------------------------------------------------------------------------

void TSizeConstraints::Assign(TPersistent* Source) {
  // Other sources go to the inherited Assign.
  auto* Src = dynamic_cast<TSizeConstraints*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  FMaxHeight = Src->FMaxHeight;
  FMaxWidth = Src->FMaxWidth;
  FMinHeight = Src->FMinHeight;
  FMinWidth = Src->FMinWidth;
  // Reapplying the current bounds lets the new limits take effect at once.
  if (FControl) FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
}

TPersistent* TSizeConstraints::GetOwner() { return FControl; }

void TSizeConstraints::SetLimit(int& Limit, int Value) {
  // Negative values are ignored; 0 means no limit.
  if (Value < 0 || Limit == Value) return;
  Limit = Value;
  if (FControl) FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
}

// Zero means unlimited; max is checked after min, so max wins when they conflict: min 100, max 80,
// width 50 gives 100 then 80.
void TSizeConstraints::Apply(int& Width, int& Height) const {
  if (FMinWidth > 0 && Width < FMinWidth) Width = FMinWidth;
  if (FMaxWidth > 0 && Width > FMaxWidth) Width = FMaxWidth;
  if (FMinHeight > 0 && Height < FMinHeight) Height = FMinHeight;
  if (FMaxHeight > 0 && Height > FMaxHeight) Height = FMaxHeight;
}

// ---- TControlCanvas ---------------------------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// The field is cleared and the canvas detached before the DC goes back to Windows.
void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  HDC DC = FDeviceContext;
  FDeviceContext = nullptr;
  SetHandle(nullptr);
  ReleaseDC(FWindow, DC);
  FWindow = nullptr;
}

void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  FreeHandle();
  // A windowed control borrows its own window's DC.
  if (auto* W = dynamic_cast<TWinControl*>(FControl)) {
    FWindow = W->Handle();
    FDeviceContext = GetDC(FWindow);
  } else if (TWinControl* P = FControl->Parent()) {
    FWindow = P->Handle();
    FDeviceContext = GetDC(FWindow);
    if (FDeviceContext) {
      // Origin at the control's top-left and clipping to its size, so it draws as if it had its
      // own window.
      SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
      IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
    }
  }
  if (FDeviceContext) SetHandle(FDeviceContext);
}

// ---- TGraphicControl / TCustomControl ---------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(TControlCanvas::Create(this)) {}

TGraphicControl::~TGraphicControl() { FCanvas->Free(); }

void TGraphicControl::Dispatch(TMessage& Message) {
  // The DC from PaintControls comes in WParam; a WM_PAINT without one falls through.
  if (Message.Msg == WM_PAINT && Message.WParam) {
    // Any DC the canvas borrowed before is released first.
    FCanvas->FreeHandle();
    FCanvas->SetHandle(reinterpret_cast<HDC>(Message.WParam));
    // A handler may free the control during its paint. What ended that paint is reported here,
    // so that the parent goes on painting its other controls.
    const TControlGuard Guard(this);
    try {
      Paint();
    } catch (...) {
      // The canvas died with the control, so nothing of it is touched; the exception is reported
      // and swallowed here.
      if (!Guard.Alive()) {
        Application->HandleException(nullptr);
        return;
      }
      // The canvas lets go of the borrowed DC before the exception goes on.
      FCanvas->SetHandle(nullptr);
      throw;
    }
    if (Guard.Alive()) FCanvas->SetHandle(nullptr);
    return;
  }
  TControl::Dispatch(Message);
}

void TGraphicControl::PaintImmediately() {
  // The canvas needs its parent's window to get a DC.
  if (!Parent() || !Parent()->HandleAllocated()) return;
  // A DC the canvas did not hold before the paint is released afterwards, if the control still
  // exists.
  bool HadDC = FCanvas->HandleAllocated();
  const TControlGuard Guard(this);  // a handler may free the control during its paint
  try {
    Paint();
  } catch (...) {
    if (!HadDC && Guard.Alive()) FCanvas->FreeHandle();
    throw;
  }
  if (!HadDC && Guard.Alive()) FCanvas->FreeHandle();
}

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(TControlCanvas::Create(this)) {}

TCustomControl::~TCustomControl() { FCanvas->Free(); }

void TCustomControl::PaintWindow(HDC DC) {
  // The DC belongs to the paint; the canvas only borrows it and lets go afterwards.
  FCanvas->FreeHandle();
  FCanvas->SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    FCanvas->SetHandle(nullptr);
    throw;
  }
  FCanvas->SetHandle(nullptr);
}

void TCustomControl::DestroyWnd() {
  // A DC obtained from this window is released before the window goes.
  FCanvas->FreeHandle();
  TWinControl::DestroyWnd();
}

// ---- Published members ------------------------------------------------------------------------------

VD_DEFINE_CLASS(TControl) {
  C.Property("Left", &TControl::Left, &TControl::SetLeft);
  C.Property("Top", &TControl::Top, &TControl::SetTop);
  C.Property("Width", &TControl::Width, &TControl::SetWidth);
  C.Property("Height", &TControl::Height, &TControl::SetHeight);
  // The cursor type info makes streaming use the registered cursor names.
  C.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Type(CursorTypeInfo()).Default(crDefault);
  C.Property("Hint", &TControl::Hint, &TControl::SetHint);
}

VD_DEFINE_CLASS(TWinControl) {}

VD_DEFINE_CLASS(TSizeConstraints) {
  // A limit of 0 means none.
  C.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  C.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  C.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  C.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}
VD_DEFINE_CLASS(TControlCanvas) {}
VD_DEFINE_CLASS(TGraphicControl) {}
VD_DEFINE_CLASS(TCustomControl) {}
