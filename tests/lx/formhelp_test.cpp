// Form help on real windows: the help texts of controls, help popups (their window, width,
// closing, "&Copy"), help mode through its four doors, right-click help through the mouse hook
// and the What's This menu (also with real mouse input, and on a borderless page read from a
// form description), and the links to other components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "classlib/ExtCtrls.h"
#include "classlib/FormStream.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "classlib/UnitInit.h"
#include "lx/lxFormHelp.h"
#include "lx/lxRichTextUtils.h"
#include "lx/lxUtils.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/lx/lxWindowTestSupport.h"

using namespace testsupport;
using namespace lxformhelp_detail;

namespace {

// What the form help reported.
struct TReports {
  // Counters of each form help event, bumped by the handlers below; a test clears all of them at
  // once with Reports = {} and then calls Wire again.
  int Shown = 0, Hidden = 0, ButtonClicks = 0, WhatsThis = 0;
  TControl* LastShown = nullptr;
  TControl* LastHidden = nullptr;
  // An empty string leaves the text alone; any other value replaces whatever text the form help
  // was about to show.
  std::string Replace;  // OnShow's new text when not empty
  // These two values are handed back through OnWhatsThis's reference parameters. The defaults
  // (menu yes, direct help no) make a right click offer the What's This menu.
  bool ShowPopup = true, ShowHelp = false;
  // The point the form help passed to OnWhatsThis, kept so a test can check that negative packed
  // coordinates arrive with their sign.
  TPoint MousePos{};
  // Text is a reference, so assigning Replace here changes what the popup shows
  // (OnShowMayChangeTheText checks this).
  void OnShow(TObject*, TControl* C, std::string& Text) {
    ++Shown;
    LastShown = C;
    if (!Replace.empty()) Text = Replace;
  }
  void OnHide(TObject*, TControl* C) {
    ++Hidden;
    LastHidden = C;
  }
  void OnButton(TObject*) { ++ButtonClicks; }
  // Records the call and the point, then answers through Popup and Help; with both false the right
  // click gets neither menu nor help.
  void OnWhatsThis(TObject*, TControl*, TPoint P, bool& Popup, bool& Help) {
    ++WhatsThis;
    MousePos = P;
    Popup = ShowPopup;
    Help = ShowHelp;
  }
  // Binds all four events to this object's address, so the handlers write into this fixture member
  // for as long as the form help lives.
  void Wire(TlxFormHelp* H) {
    H->OnShow = TlxFormHelpOnShowEvent::Bind<&TReports::OnShow>(this);
    H->OnHide = TlxFormHelpOnHideEvent::Bind<&TReports::OnHide>(this);
    H->OnButtonClick = TNotifyEvent::Bind<&TReports::OnButton>(this);
    H->OnWhatsThis = TlxWhatsThisEvent::Bind<&TReports::OnWhatsThis>(this);
  }
};

// Stands in front of the form's window procedure: it records each message and then passes it on to
// the saved procedure. Saved must be set before the spy is installed, or forwarding calls an empty
// method.
struct TFormSpy {
  TWndMethod Saved;
  // Copies of every message that reached the form's procedure, in arrival order.
  std::vector<TMessage> Seen;
  void WndProc(TMessage& M) {
    Seen.push_back(M);
    Saved(M);
  }
  // Counts the recorded messages that match both Msg and WParam. Each comparison is a bool that
  // adds 0 or 1, e.g. one WM_SYSCOMMAND with SC_CONTEXTHELP gives 1.
  int Count(UINT Msg, WPARAM W) const {
    int N = 0;
    for (const TMessage& M : Seen) N += M.Msg == Msg && M.WParam == W;
    return N;
  }
};

std::string ClipboardText(UINT Format) {
  std::string Out = "<none>";
  if (!OpenClipboard(nullptr)) return "<locked>";
  if (HANDLE H = GetClipboardData(Format)) {
    // Wide text is narrowed one character at a time, and anything from 128 up becomes '?', e.g.
    // "café" reads "caf?". Only ASCII text therefore compares exactly.
    if (Format == CF_UNICODETEXT) {
      auto* W = static_cast<const wchar_t*>(GlobalLock(H));
      Out.clear();
      // The null check on W also ends the loop when GlobalLock returns nothing.
      for (; W && *W; ++W) Out += *W < 128 ? static_cast<char>(*W) : '?';
    } else {
      Out = static_cast<const char*>(GlobalLock(H));
    }
    // The handle is unlocked before the clipboard is closed, in the order the clipboard API
    // expects.
    GlobalUnlock(H);
  }
  CloseClipboard();
  return Out;
}

// Screen coordinates of the middle of a control's window, with integer halves, e.g. left 580 and
// right 780 give x 680. Several tests put the cursor here or pass this point to the hook.
POINT CentreOf(TWinControl* C) {
  RECT R;
  GetWindowRect(C->Handle(), &R);
  return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
}

// Each test gets a fresh form with known controls. Edit has a hint with a short and a long part,
// Panel has only a long part, Inner has no hint and sits inside Panel, and Ok is a modal-result
// button with no hint. A form help owned by the form completes the setup.
class FormHelp : public ::testing::Test {
protected:
  void SetUp() override {
    Form = TForm::Create(nullptr, CreateNewForm);
    Form->SetBounds(560, 240, 440, 260);
    Form->SetCaption("Form help");
    Edit = TEdit::Create(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(20, 20, 200, 24);
    // The text after '|' is the long hint, and the popup shows it with its tags still in place.
    Edit->SetHint("Name|The [B]name[DEF] of the script.");
    Panel = TPanel::Create(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(20, 60, 200, 80);
    // Panel has an empty short part. Inner has no hint at all, so its help falls back to Panel.
    Panel->SetHint("|Everything about the panel.");
    Inner = TEdit::Create(Form);
    Inner->SetParent(Panel);
    Inner->SetBounds(10, 10, 120, 24);
    Ok = TButton::Create(Form);
    Ok->SetParent(Form);
    Ok->SetBounds(250, 20, 80, 26);
    Ok->SetCaption("OK");
    // With mrOk and no hint, Ok's help is the fixed sentence from StandardButtonHelp.
    Ok->SetModalResult(mrOk);
    Help = TlxFormHelp::Create(Form);
    Reports.Wire(Help);
    // The form's procedure is saved before the spy replaces it, so the spy can forward to it and
    // TearDown can put it back.
    Spy.Saved = Form->WindowProc();
    Form->SetWindowProc(TWndMethod::Bind<&TFormSpy::WndProc>(&Spy));
    Form->Show();
    // Topmost keeps the form above other windows, so real clicks and WindowFromPoint at a
    // control's centre reach this form.
    SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpFor(20);
  }
  // After the form is freed, nothing of the form help may remain: no popup object, no popup window
  // of its class, no mouse hook, and application hints switched back on.
  void TearDown() override {
    // Clears any timer function a test installed, such as NoTimer.
    SetPopupTimerFunc(nullptr);
    if (Form) {
      // The form's own procedure goes back before the form is freed, so its destruction messages
      // no longer pass through the spy.
      Form->SetWindowProc(Spy.Saved);
      FreeAndNil(Form);
    }
    EXPECT_EQ(CurrentPopup(), nullptr);
    EXPECT_EQ(FindWindowA(lxHelpPopupClassName, nullptr), nullptr);
    EXPECT_EQ(MouseHook(), nullptr);
    EXPECT_TRUE(Application->ShowHint());
  }
  HWND Wnd() { return Form->Handle(); }
  // Null when no popup is open, so tests can hold the handle and later check IsWindow on it.
  HWND PopupWindow() { return CurrentPopup() ? CurrentPopup()->Handle() : nullptr; }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TPanel* Panel = nullptr;
  TEdit* Inner = nullptr;
  TButton* Ok = nullptr;
  TlxFormHelp* Help = nullptr;
  TReports Reports;
  TFormSpy Spy;
};

// ---- The component ----------------------------------------------------------------------------

TEST_F(FormHelp, StartsAsAHiddenQuestionMarkButtonWithRightClickHelp) {
  // Checks the defaults. The glyph is the 's' of the Marlett font, and the button starts hidden,
  // with help-cursor values and right-click help on.
  EXPECT_TRUE(Help->AllowDown());
  EXPECT_EQ(Help->GlyphChar(), 's');
  EXPECT_EQ(Help->GlyphFont()->Name(), "Marlett");
  EXPECT_EQ(Help->GlyphCharOffsetY(), 1);
  // The horizontal glyph offset depends on the platform: 1 on NT versions, 0 otherwise.
  EXPECT_EQ(Help->GlyphCharOffsetX(), IsNTVersion() ? 1 : 0);
  EXPECT_FALSE(Help->Visible());
  EXPECT_EQ(Help->Hint(), "Help");
  EXPECT_EQ(Help->CursorDown(), crHelp);
  EXPECT_EQ(Help->CursorHelp(), crHelp);
  EXPECT_EQ(Help->SystemMenu()->Caption(), "&What's This?");
  EXPECT_EQ(Help->SystemMenu()->Separators(), TlxMenuSeparators({seBefore}));
  EXPECT_FALSE(Help->SystemMenu()->ApplyToMenu());
  // The default position equals the current item count of the form's system menu, which puts the
  // item last.
  EXPECT_EQ(Help->SystemMenu()->Position(), GetMenuItemCount(GetSystemMenu(Wnd(), FALSE)));  // goes last
  EXPECT_EQ(Help->Color(), 0x00EEFFFF);
  EXPECT_EQ(Help->PopupWidth(), 300);
  EXPECT_EQ(Help->Margins()->Horizontal(), 11);
  EXPECT_EQ(Help->Margins()->Vertical(), 7);
  EXPECT_TRUE(Help->ParentFont());
  EXPECT_EQ(Help->Font()->Name(), Form->Font()->Name());
  EXPECT_TRUE(Help->WhatsThis()->Enabled());
  // Right-click help is enabled by default, so creating the form help already installed the mouse
  // hook and made this form help its owner.
  EXPECT_EQ(MouseHook() != nullptr, true);
  EXPECT_EQ(MouseHookOwner(), Help);
  char Text[64] = {};
  // The What's This menu is read by command id. Its caption follows WhatsThis()->Caption at once,
  // as the check after SetCaption shows.
  GetMenuStringA(Help->WhatsThisMenu(), lxWhatsThisCommand, Text, sizeof Text, MF_BYCOMMAND);
  EXPECT_STREQ(Text, "&What's This?");
  Help->WhatsThis()->SetCaption("&Help on this");
  GetMenuStringA(Help->WhatsThisMenu(), lxWhatsThisCommand, Text, sizeof Text, MF_BYCOMMAND);
  EXPECT_STREQ(Text, "&Help on this");
  // The What's This menu holds exactly one item.
  EXPECT_EQ(GetMenuItemCount(Help->WhatsThisMenu()), 1);
  // Changing the font clears ParentFont, so the form's later font changes no longer reach the form
  // help.
  Help->Font()->SetSize(14);
  EXPECT_FALSE(Help->ParentFont());
  // PopupWidth is clamped: a request of 5000 is stored as 1000.
  Help->SetPopupWidth(5000);
  EXPECT_EQ(Help->PopupWidth(), 1000);
}

// There is one hook per thread, owned by the first form help that enables right-click help. Other
// form helps do not take over the hook until it has been removed.
TEST_F(FormHelp, OnlyTheFirstFormHelpOfAThreadOwnsTheMouseHook) {
  TForm* Other = TForm::Create(nullptr, CreateNewForm);
  TlxFormHelp* Second = TlxFormHelp::Create(Other);
  EXPECT_EQ(MouseHookOwner(), Help);
  // Disabling right-click help on a form help that does not own the hook leaves the hook in place.
  Second->WhatsThis()->SetEnabled(false);  // not its hook: stays
  EXPECT_NE(MouseHook(), nullptr);
  // When the owner disables right-click help, the hook goes away; it does not pass to Second by
  // itself.
  Help->WhatsThis()->SetEnabled(false);
  EXPECT_EQ(MouseHook(), nullptr);
  // Once no hook exists, enabling Second installs a new hook with Second as its owner.
  Second->WhatsThis()->SetEnabled(true);
  EXPECT_EQ(MouseHookOwner(), Second);
  // Freeing Other also frees Second, which is its component, and that removes Second's hook.
  Other->Free();
  EXPECT_EQ(MouseHook(), nullptr);
  // A hook per thread.
  Help->WhatsThis()->SetEnabled(true);
  // The main thread's Help enables right-click help again and owns a new hook. The thread below
  // then checks that its own form help gets a separate hook.
  HHOOK Theirs = nullptr;
  std::thread T([&] {
    TForm* F = TForm::Create(nullptr, CreateNewForm);
    TlxFormHelp::Create(F);
    Theirs = MouseHook();
    F->Free();
  });
  // The thread is joined before Theirs is read, because the lambda writes it through a reference.
  T.join();
  EXPECT_NE(Theirs, nullptr);
  EXPECT_NE(Theirs, MouseHook());
  EXPECT_EQ(MouseHookOwner(), Help);
}

// ---- Help texts -------------------------------------------------------------------------------

TEST(FormHelpTexts, StandardButtonsHaveFixedSentences) {
  // The sentence is chosen from the modal result first and then from the caption. The caption test
  // accepts "&Apply" but not "apply", and combinations with no match give an empty string.
  EXPECT_EQ(StandardButtonHelp(mrOk, "Anything"), "Closes the dialog box and saves any changes you have made.");
  EXPECT_EQ(StandardButtonHelp(mrCancel, ""), "Closes the dialog box without saving any changes you have made.");
  EXPECT_EQ(StandardButtonHelp(mrYes, ""),
            "Closes the dialog box and confirms the question with affirmative response (i.e: allows to perform "
            "requested action).");
  EXPECT_EQ(StandardButtonHelp(mrNo, ""),
            "Closes the dialog box without confirmation of the question. (Negative response, i.e: disallow to "
            "perform requested action.)");
  EXPECT_EQ(StandardButtonHelp(0, "&Apply"), "Saves all the changes you have made without closing the dialog box.");
  EXPECT_EQ(StandardButtonHelp(0, "Help"), "Click to display an overview of the dialog box.");
  // With mrCancel the cancel sentence is returned even though the caption would match Apply.
  EXPECT_EQ(StandardButtonHelp(mrCancel, "Apply"), StandardButtonHelp(mrCancel, ""));  // first match wins
  EXPECT_EQ(StandardButtonHelp(0, "apply"), "");  // the caption test minds case
  EXPECT_EQ(StandardButtonHelp(mrAbort, "Close"), "");
}

// ChooseHelpText takes the control by reference and replaces it with the control whose hint will
// be shown, walking up from the starting control.
TEST_F(FormHelp, ControlsFindTheirHelpText) {
  TControl* C = Edit;
  // Edit has a long hint of its own, so it stays.
  TlxFormHelp::ChooseHelpText(C);
  EXPECT_EQ(C, Edit);
  // No hint: the panel's.
  C = Inner;
  TlxFormHelp::ChooseHelpText(C);
  EXPECT_EQ(C, Panel);
  // A standard button without a long hint keeps the sentence it gets as its long hint.
  Ok->SetHint("Accept|");
  // "Accept|" has an empty long part, so ChooseHelpText writes the mrOk sentence into it. The
  // second call finds that text and leaves the hint unchanged.
  C = Ok;
  TlxFormHelp::ChooseHelpText(C);
  EXPECT_EQ(C, Ok);
  EXPECT_EQ(Ok->Hint(), "Accept|Closes the dialog box and saves any changes you have made.");
  C = Ok;
  TlxFormHelp::ChooseHelpText(C);
  EXPECT_EQ(Ok->Hint(), "Accept|Closes the dialog box and saves any changes you have made.");
  // A button with a hint of its own keeps it.
  TButton* Cancel = TButton::Create(Form);
  // Cancel's hint "Leave" is kept as it is; the standard sentence is not added to it.
  Cancel->SetParent(Form);
  Cancel->SetModalResult(mrCancel);
  Cancel->SetHint("Leave");
  C = Cancel;
  TlxFormHelp::ChooseHelpText(C);
  EXPECT_EQ(Cancel->Hint(), "Leave");
  // Tag 666 without a hint: the owner control's hint.
  TEdit* Part = TEdit::Create(Edit);
  Part->SetParent(Panel);
  Part->SetTag(lxUseOwnerHelpTag);
  C = Part;
  TlxFormHelp::ChooseHelpText(C);
  EXPECT_EQ(C, Edit);
  // Nothing anywhere up the chain.
  TEdit* Lone = TEdit::Create(Form);
  // With the form's hint cleared, nothing up the chain has text. The resulting control's long hint
  // is then empty.
  Lone->SetParent(Form);
  Form->SetHint("");
  C = Lone;
  TlxFormHelp::ChooseHelpText(C);
  EXPECT_EQ(GetLongHint(C->Hint()), "");
  // A null control stays null.
  C = nullptr;
  TlxFormHelp::ChooseHelpText(C);
  EXPECT_EQ(C, nullptr);
  // Found by screen position, invisible windows left out.
  EXPECT_EQ(TlxFormHelp::ControlAtPos(CentreOf(Inner)), Panel);
  // Inner's centre yields Panel, the control ChooseHelpText picks for Inner. Once Inner is hidden,
  // the point inside the panel still yields Panel.
  Inner->Hide();
  EXPECT_EQ(TlxFormHelp::ControlAtPos(CentreOf(Panel)), Panel);
}

// ---- Popups -----------------------------------------------------------------------------------

TEST_F(FormHelp, APopupShowsTheLongHintAndClosesOnTheFirstKeyOrClick) {
  // Each of these messages closes the popup at once. WM_DESTROY is produced by DestroyWindow, and
  // the others are sent synchronously, so the checks that follow see the result immediately.
  const UINT Closers[] = {WM_KEYDOWN, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_TIMER, WM_CLOSE, WM_KILLFOCUS,
                          WM_QUERYENDSESSION, WM_DESTROY};
  for (UINT Msg : Closers) {
    Reports = {};
    Reports.Wire(Help);
    // An empty text means the popup shows the control's long hint.
    Help->ShowHelpPopup(Edit, Point(700, 400), "");
    THelpWindow* Popup = CurrentPopup();
    ASSERT_NE(Popup, nullptr);
    HWND P = Popup->Handle();
    ASSERT_TRUE(IsWindow(P));
    EXPECT_EQ(GetWindowClassName(P), "TlxFormHelpPopup");
    EXPECT_EQ(FindWindowA(lxHelpPopupClassName, nullptr), P);
    // Of these four style bits, only the popup and visible ones may be set.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(P, GWL_STYLE)) & (WS_POPUP | WS_VISIBLE | WS_CHILD | WS_CAPTION),
              static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(P, GWL_EXSTYLE)) & 0x88u, 0x88u);
    RECT R;
    GetWindowRect(P, &R);
    // The window is exactly as large as the bitmap it paints, and its left edge is at the popup's
    // stored position.
    EXPECT_EQ(R.right - R.left, Popup->Bitmap()->Width());
    EXPECT_EQ(R.bottom - R.top, Popup->Bitmap()->Height());
    EXPECT_EQ(R.left, Popup->Position().x);
    EXPECT_EQ(Popup->Text(), "The [B]name[DEF] of the script.");
    EXPECT_EQ(Reports.Shown, 1);
    EXPECT_EQ(Reports.LastShown, Edit);
    // Application hints are off while a popup is open and come back when it closes.
    EXPECT_FALSE(Application->ShowHint());
    if (Msg == WM_DESTROY)
      DestroyWindow(P);
    else
      SendMessageA(P, Msg, 0, 0);
    EXPECT_FALSE(IsWindow(P)) << Msg;
    EXPECT_EQ(CurrentPopup(), nullptr) << Msg;
    EXPECT_EQ(Reports.Hidden, 1) << Msg;
    EXPECT_EQ(Reports.LastHidden, Edit);
    EXPECT_TRUE(Application->ShowHint()) << Msg;
  }
  // Other messages leave it open.
  Help->ShowHelpPopup(nullptr, Point(700, 400), "Plain");
  // A popup shown with no control does not fire OnShow or OnHide. Mouse moves and key releases
  // leave it open.
  HWND P = PopupWindow();
  SendMessageA(P, WM_MOUSEMOVE, 0, 0);
  SendMessageA(P, WM_KEYUP, VK_SPACE, 0);
  EXPECT_TRUE(IsWindow(P));
  EXPECT_EQ(Reports.Shown, 1);  // OnShow and OnHide only for a control
  CurrentPopup()->Close();
  EXPECT_EQ(Reports.Hidden, 1);
}

TEST_F(FormHelp, ThePopupFontFollowsTheFormUntilSetItself) {
  // With ParentFont set, the form help copies the form's font each time a popup is shown.
  Form->Font()->SetName("Courier New");
  Help->ShowHelpPopup(Edit, Point(600, 300), "");
  EXPECT_EQ(Help->Font()->Name(), "Courier New");
  EXPECT_TRUE(Help->ParentFont());
  // Own is a temporary font owned by TObjectPtr. Setting it clears ParentFont, so the later change
  // to the form's font is not picked up.
  TObjectPtr<TFont> Own(TFont::Create());
  Own->SetName("Tahoma");
  Help->SetFont(Own.get());
  EXPECT_FALSE(Help->ParentFont());
  Form->Font()->SetName("MS Sans Serif");
  Help->ShowHelpPopup(Edit, Point(600, 300), "");
  EXPECT_EQ(Help->Font()->Name(), "Tahoma");
  // Setting ParentFont back on takes the form's current font immediately, without waiting for the
  // next popup.
  Help->SetParentFont(true);
  EXPECT_EQ(Help->Font()->Name(), "MS Sans Serif");
  CurrentPopup()->Close();
}

TEST_F(FormHelp, OnShowMayChangeTheText) {
  // The OnShow handler rewrites the text before the popup is built.
  Reports.Replace = "Replaced";
  Help->ShowHelpPopup(Edit, Point(700, 400), "");
  ASSERT_NE(CurrentPopup(), nullptr);
  EXPECT_EQ(CurrentPopup()->Text(), "Replaced");
  CurrentPopup()->Close();
}

TEST_F(FormHelp, PopupWidths) {
  // Tahoma is set so that text measurements are taken with a known font.
  Help->Font()->SetName("Tahoma");
  const int MH = Help->Margins()->Horizontal();
  // When adjustment is off, the bitmap has exactly PopupWidth (300) even for short text.
  Help->SetAdjustPopupWidth(false);
  Help->ShowHelpPopup(nullptr, Point(600, 300), "Short text");
  EXPECT_EQ(CurrentPopup()->Bitmap()->Width(), 300);
  Help->SetAdjustPopupWidth(true);
  // When adjustment is on, short text gives a narrower popup, but never narrower than both margins
  // plus 7.
  Help->ShowHelpPopup(nullptr, Point(600, 300), "Short text");
  const int Narrow = CurrentPopup()->Bitmap()->Width();
  EXPECT_LT(Narrow, 300);
  EXPECT_GT(Narrow, 2 * MH + 7);
  // A word wider than the popup widens it (instead of leaving no room at all).
  const std::string Word(60, 'W');
  // Sixty W's are wider than 300, as the assertion below confirms. The popup then grows to at
  // least that word plus one margin, and at most to the word, " b", both margins and 7.
  Help->ShowHelpPopup(nullptr, Point(600, 300), "A " + Word + " b");
  THelpWindow* Wide = CurrentPopup();
  TObjectPtr<TBitmap> Probe(TBitmap::Create());
  Probe->Canvas()->Font()->Assign(Help->Font());
  const int WordWidth = Probe->Canvas()->TextWidth(Word);
  ASSERT_GT(WordWidth, 300);
  EXPECT_GE(Wide->Bitmap()->Width(), WordWidth + MH);
  EXPECT_LE(Wide->Bitmap()->Width(), WordWidth + 2 * MH + 7 + Probe->Canvas()->TextWidth(" b"));
  // PopupWrapWidth returns the widest word plus both margins when that exceeds the given width,
  // and the given width otherwise. With margin 11, a word of width W above 300 gives W + 22.
  EXPECT_EQ(PopupWrapWidth("A " + Word + " b", Help->Font(), false, '[', ']', 300, MH), WordWidth + 2 * MH);
  EXPECT_EQ(PopupWrapWidth("Short text", Help->Font(), false, '[', ']', 300, MH), 300);
  // A bold word counts as drawn.
  Probe->Canvas()->Font()->SetStyle({fsBold});
  // After the bold tag, the word is measured in bold, so the result uses the bold probe's width.
  EXPECT_EQ(PopupWrapWidth("[B]" + Word, Help->Font(), false, '[', ']', 300, MH),
            Probe->Canvas()->TextWidth(Word) + 2 * MH);
  // A word in a style the tags set is measured in that style, not in the base font's: the plain
  // W's fit at 220 (the bold ones would not).
  TObjectPtr<TFont> Bold(TFont::Create());
  // A fixed height of -13 keeps the measurement independent of the default size.
  Bold->SetName("Tahoma");
  Bold->SetHeight(-13);
  Bold->SetStyle({fsBold});
  EXPECT_EQ(PopupWrapWidth("[] a " + std::string(16, 'W'), Bold.get(), false, '[', ']', 220, 11), 220);
  Wide->Close();
}

TEST_F(FormHelp, OpeningAPopupClosesThePreviousOneAndHintsComeBack) {
  // Opening a second popup closes the first and reports OnHide for Edit. Hints stay off because a
  // popup is still open.
  Help->ShowHelpPopup(Edit, Point(600, 300), "");
  HWND First = PopupWindow();
  Help->ShowHelpPopup(Ok, Point(620, 320), "Second");
  HWND Second = PopupWindow();
  EXPECT_FALSE(IsWindow(First));
  EXPECT_TRUE(IsWindow(Second));
  EXPECT_EQ(Reports.Hidden, 1);
  EXPECT_EQ(Reports.LastHidden, Edit);
  EXPECT_FALSE(Application->ShowHint());
  // Escape as a key-down closes the second popup. Only then do hints return, and OnHide has now
  // been reported twice.
  SendMessageA(Second, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(Application->ShowHint());
  EXPECT_EQ(Reports.Hidden, 2);
}

TEST_F(FormHelp, DelayIntervalClosesThePopupByItself) {
  // With a delay of 150 ms, the popup closes by itself. The check allows 100 ms to leave room for
  // tick granularity, and PumpUntil gives up after 3000 ms.
  Help->SetDelayInterval(150);
  Help->ShowHelpPopup(Edit, Point(600, 300), "");
  HWND P = PopupWindow();
  ASSERT_TRUE(IsWindow(P));
  DWORD Start = GetTickCount();
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(P); }, 3000));
  EXPECT_GE(GetTickCount() - Start, 100u);
  EXPECT_EQ(Reports.Hidden, 1);
}

// Timer function that always returns 0, the value SetTimer uses to report failure.
UINT_PTR WINAPI NoTimer(HWND, UINT_PTR, UINT, TIMERPROC) { return 0; }

// When its timer cannot be created, ShowHelpPopup throws EOutOfResources and removes the half-made
// popup. The popup window is gone, hints are back on, and OnHide has been reported once.
TEST_F(FormHelp, NoTimerLeavesNothingBehind) {
  Help->SetDelayInterval(1000);
  SetPopupTimerFunc(&NoTimer);
  try {
    Help->ShowHelpPopup(Edit, Point(600, 300), "");
    ADD_FAILURE() << "no exception";
  } catch (const EOutOfResources& E) {
    EXPECT_EQ(E.Message(), "Not enough timers available");
  }
  EXPECT_EQ(CurrentPopup(), nullptr);
  EXPECT_EQ(FindWindowA(lxHelpPopupClassName, nullptr), nullptr);
  EXPECT_TRUE(Application->ShowHint());
  EXPECT_EQ(Reports.Hidden, 1);
  // Raised inside a message, it goes to the application's handler.
  TExceptionCollector Errors;
  // WM_HELP shows help for the control under the cursor, so the cursor is put over Edit first.
  // There the same failure is caught and handed to the application's exception handler, which
  // TExceptionCollector records.
  SetCursorPos(CentreOf(Edit).x, CentreOf(Edit).y);
  HELPINFO Info{};
  Info.cbSize = sizeof Info;
  Info.iContextType = HELPINFO_WINDOW;
  SendMessageA(Wnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
  ASSERT_EQ(Errors.Reports.size(), 1u);
  EXPECT_EQ(Errors.Reports[0].Message, "Not enough timers available");
}

TEST_F(FormHelp, APopupGoesWithItsFormHelpAndForgetsAFreedControl) {
  // Freeing the shown control clears the popup's Control, so closing the popup fires no OnHide.
  Help->ShowHelpPopup(Edit, Point(600, 300), "");
  HWND P = PopupWindow();
  Edit->Free();
  Edit = nullptr;
  EXPECT_EQ(CurrentPopup()->Control(), nullptr);
  SendMessageA(P, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(Reports.Hidden, 0);  // nobody to tell about a control that is gone
  Help->ShowHelpPopup(Ok, Point(600, 300), "x");
  P = PopupWindow();
  // Freeing the form help closes its open popup.
  Help->Free();
  Help = nullptr;
  EXPECT_FALSE(IsWindow(P));
  EXPECT_EQ(CurrentPopup(), nullptr);
}

TEST_F(FormHelp, CopyPutsExactlyTheTextWithoutTagsOnTheClipboard) {
  // Writing "stale" first proves that the Copy command really replaced the clipboard contents.
  Help->ShowHelpPopup(Edit, Point(600, 300), "");
  HWND P = PopupWindow();
  CopyTextToClipboard(CF_TEXT, "stale");
  // The Copy command puts the long hint, with its tags removed, on the clipboard both as CF_TEXT
  // and as CF_UNICODETEXT. The popup stays open afterwards.
  SendMessageA(P, WM_COMMAND, lxCopyHelpCommand, 0);
  EXPECT_EQ(ClipboardText(CF_TEXT), "The name of the script.");
  EXPECT_EQ(ClipboardText(CF_UNICODETEXT), "The name of the script.");
  EXPECT_TRUE(IsWindow(P));
  // Through its right-click menu.
  CopyTextToClipboard(CF_TEXT, "stale");
  {
    // A right-button press on the popup opens its menu. The picker sees the menu, and picking from
    // it copies the text again.
    lxtest::TMenuPicker Picker(true);
    SendMessageA(P, WM_RBUTTONDOWN, 0, 0);
    EXPECT_TRUE(Picker.Seen());
  }
  EXPECT_EQ(ClipboardText(CF_TEXT), "The name of the script.");
  EXPECT_EQ(ClipboardText(CF_UNICODETEXT), "The name of the script.");
  // Other tag characters.
  Help->TextStyle()->SetTagOpen('<');
  // With '<' and '>' as tag characters, only <...> tags are removed; square-bracket text is copied
  // as it stands.
  Help->TextStyle()->SetTagClose('>');
  Help->ShowHelpPopup(nullptr, Point(600, 300), "<RED>Red<DEF> and [B]kept[DEF]");
  SendMessageA(PopupWindow(), WM_COMMAND, lxCopyHelpCommand, 0);
  EXPECT_EQ(ClipboardText(CF_TEXT), "Red and [B]kept[DEF]");
  CurrentPopup()->Close();
}

// ---- Help mode --------------------------------------------------------------------------------

TEST_F(FormHelp, ContextHelpCommandStartsOurHelpModeAndAClickShowsHelp) {
  // The form help handles SC_CONTEXTHELP before the form's own procedure, so the spy never sees
  // it. The form help then enters its own help mode and takes the mouse capture.
  SendMessageA(Wnd(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
  EXPECT_TRUE(Help->HelpMode());
  EXPECT_TRUE(Help->FromContextHelp());
  EXPECT_EQ(GetCapture(), Wnd());
  EXPECT_EQ(Spy.Count(WM_SYSCOMMAND, SC_CONTEXTHELP), 0);  // the window's own help mode never starts
  POINT C = CentreOf(Edit);
  SetCursorPos(C.x, C.y);
  // The click goes to the form in client coordinates, with the cursor over Edit. The help that
  // appears belongs to Edit.
  POINT Client = C;
  ScreenToClient(Wnd(), &Client);
  SendMessageA(Wnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Client.x, Client.y));
  ASSERT_NE(CurrentPopup(), nullptr);
  EXPECT_EQ(CurrentPopup()->Control(), Edit);
  EXPECT_EQ(CurrentPopup()->Text(), "The [B]name[DEF] of the script.");
  // One click, one help.
  EXPECT_FALSE(Help->HelpMode());
  // Help mode lasts for one click: after the popup appears, the mode flags are off and the capture
  // is released.
  EXPECT_FALSE(Help->FromContextHelp());
  EXPECT_NE(GetCapture(), Wnd());
  CurrentPopup()->Close();
}

TEST_F(FormHelp, CaptionButtonAndSystemMenuItemEnterHelpMode) {
  // The frame is repainted so the now-visible caption button is drawn. A non-client press on its
  // id followed by a button release counts as one click, which leaves the button down and starts
  // help mode.
  Help->SetVisible(true);
  RedrawWindow(Wnd(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  SendMessageA(Wnd(), WM_NCLBUTTONDOWN, Help->ButtonId(), 0);
  SendMessageA(Wnd(), WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(Help->Down());
  EXPECT_TRUE(Help->HelpMode());
  EXPECT_EQ(Reports.ButtonClicks, 1);
  EXPECT_EQ(GetCapture(), Wnd());
  // Releasing the capture ends help mode and raises the button.
  ReleaseCapture();  // the mode ends with the capture; the button comes up
  EXPECT_FALSE(Help->HelpMode());
  EXPECT_FALSE(Help->Down());

  // With ApplyToMenu set, WM_SYSCOMMAND carrying the button id acts as the system menu item. It
  // counts as a click and starts help mode, but the button does not go down.
  Help->SystemMenu()->SetApplyToMenu(true);
  SendMessageA(Wnd(), WM_SYSCOMMAND, Help->ButtonId(), 0);
  EXPECT_EQ(Reports.ButtonClicks, 2);
  EXPECT_TRUE(Help->HelpMode());
  EXPECT_FALSE(Help->Down());  // from the menu the button does not stay down
  ReleaseCapture();
  EXPECT_FALSE(Help->HelpMode());

  // Inactive: the button still clicks, but no help mode.
  Help->SetActive(false);
  // When inactive, the click is still reported through OnButtonClick, but help mode does not
  // start.
  SendMessageA(Wnd(), WM_SYSCOMMAND, Help->ButtonId(), 0);
  EXPECT_EQ(Reports.ButtonClicks, 3);
  EXPECT_FALSE(Help->HelpMode());
}

TEST_F(FormHelp, F1ShowsTheHelpOfTheControlUnderTheMouse) {
  // With HELPINFO_WINDOW, help is shown for the control under the cursor. Ok has no hint, so its
  // popup shows the mrOk sentence.
  POINT C = CentreOf(Ok);
  SetCursorPos(C.x, C.y);
  HELPINFO Info{};
  Info.cbSize = sizeof Info;
  Info.iContextType = HELPINFO_WINDOW;
  SendMessageA(Wnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
  ASSERT_NE(CurrentPopup(), nullptr);
  EXPECT_EQ(CurrentPopup()->Control(), Ok);
  EXPECT_EQ(CurrentPopup()->Text(), "Closes the dialog box and saves any changes you have made.");
  CurrentPopup()->Close();
  Info.iContextType = HELPINFO_MENUITEM;
  // A menu-item help request shows nothing, and neither does any request once the form help is
  // inactive.
  SendMessageA(Wnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
  EXPECT_EQ(CurrentPopup(), nullptr);
  Help->SetActive(false);
  Info.iContextType = HELPINFO_WINDOW;
  SendMessageA(Wnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
  EXPECT_EQ(CurrentPopup(), nullptr);
}

// ---- Right-click help -------------------------------------------------------------------------

TEST_F(FormHelp, TheHookOffersHelpOnlyForControlsWithoutMouseHandlers) {
  // Pending notices are drained first, so that the peek below only finds the one this hook call
  // posts.
  MSG M;
  while (PeekMessageA(&M, Wnd(), LXM_WHATSTHISRBUTTONUP, LXM_WHATSTHISRBUTTONUP, PM_REMOVE)) {
  }
  POINT C = CentreOf(Edit);
  // For a control with no mouse handlers or menu, the hook returns true, remembers the control and
  // posts a notice to the form. The notice carries x in the low word and y in the high word of
  // wParam, with lParam 0.
  EXPECT_TRUE(Help->HookRightButtonUp(C));
  EXPECT_EQ(Help->HelpControl(), Edit);
  ASSERT_TRUE(PeekMessageA(&M, Wnd(), LXM_WHATSTHISRBUTTONUP, LXM_WHATSTHISRBUTTONUP, PM_REMOVE));
  // The cast to short restores the sign of each coordinate.
  EXPECT_EQ(static_cast<short>(LOWORD(M.wParam)), C.x);
  EXPECT_EQ(static_cast<short>(HIWORD(M.wParam)), C.y);
  EXPECT_EQ(M.lParam, 0);

  // A popup menu, an OnMouseUp handler or an OnMouseDown handler each make the hook decline, and
  // then nothing is posted.
  TPopupMenu* Menu = TPopupMenu::Create(Form);
  Edit->SetPopupMenu(Menu);
  EXPECT_FALSE(Help->HookRightButtonUp(C));
  Edit->SetPopupMenu(nullptr);
  Edit->OnMouseUp = TMouseEvent([](void*, TObject*, TMouseButton, TShiftState, int, int) {}, nullptr);
  EXPECT_FALSE(Help->HookRightButtonUp(C));
  Edit->OnMouseUp = nullptr;
  Edit->OnMouseDown = TMouseEvent([](void*, TObject*, TMouseButton, TShiftState, int, int) {}, nullptr);
  EXPECT_FALSE(Help->HookRightButtonUp(C));
  EXPECT_FALSE(PeekMessageA(&M, Wnd(), LXM_WHATSTHISRBUTTONUP, LXM_WHATSTHISRBUTTONUP, PM_REMOVE));
  // A point outside the form is declined too, and it clears the remembered control.
  RECT R;
  GetWindowRect(Wnd(), &R);
  EXPECT_FALSE(Help->HookRightButtonUp(POINT{R.left - 40, R.top - 40}));
  EXPECT_EQ(Help->HelpControl(), nullptr);
}

TEST_F(FormHelp, TheRightClickMessageOffersTheMenuOrShowsHelpDirectly) {
  // The hook asks OnWhatsThis first (which here wants neither menu nor help): nothing is posted.
  Reports.ShowPopup = false;
  // OnWhatsThis is consulted inside the hook. If it declines both menu and help, the hook returns
  // false and no popup follows.
  EXPECT_FALSE(Help->HookRightButtonUp(CentreOf(Edit)));
  PumpFor(20);
  ASSERT_EQ(Reports.WhatsThis, 1);
  EXPECT_EQ(CurrentPopup(), nullptr);
  // The menu (its one command then shows the help).
  Reports.ShowPopup = true;
  {
    // The notice opens the What's This menu. Picking its one command shows Edit's help after the
    // menu returns, so the test pumps messages until the popup exists.
    lxtest::TMenuPicker Picker(true);
    POINT C = CentreOf(Edit);
    SendMessageA(Wnd(), LXM_WHATSTHISRBUTTONUP, MAKEWPARAM(C.x, C.y), 0);
    EXPECT_TRUE(Picker.Seen());
    EXPECT_EQ(Picker.Menu(), Help->WhatsThisMenu());
  }
  ASSERT_TRUE(PumpUntil([&] { return CurrentPopup() != nullptr; }, 2000));
  EXPECT_EQ(CurrentPopup()->Control(), Edit);
  CurrentPopup()->Close();
  // Directly, without the menu; coordinates are signed.
  Reports.ShowPopup = false;
  // With OnWhatsThis asking for direct help, the popup appears without a menu. The coordinates -20
  // and -30 are packed as WORDs and arrive sign-extended.
  Reports.ShowHelp = true;
  SendMessageA(Wnd(), LXM_WHATSTHISRBUTTONUP, MAKEWPARAM(static_cast<WORD>(-20), static_cast<WORD>(-30)), 0);
  EXPECT_EQ(Reports.MousePos.x, -20);
  EXPECT_EQ(Reports.MousePos.y, -30);
  ASSERT_NE(CurrentPopup(), nullptr);
  EXPECT_EQ(CurrentPopup()->Control(), Edit);
  // Over a popup window nothing is offered.
  POINT Over = CurrentPopup()->Position();
  // A point 20 by 12 inside the open popup makes the form help skip OnWhatsThis entirely.
  Over.x += 20;
  Over.y += 12;
  const int Asked = Reports.WhatsThis;
  SendMessageA(Wnd(), LXM_WHATSTHISRBUTTONUP, MAKEWPARAM(Over.x, Over.y), 0);
  EXPECT_EQ(Reports.WhatsThis, Asked);
  CurrentPopup()->Close();
  // The menu's command.
  SendMessageA(Wnd(), WM_COMMAND, lxWhatsThisCommand, 0);
  // The menu's command, sent directly, shows help again.
  ASSERT_NE(CurrentPopup(), nullptr);
  CurrentPopup()->Close();
}

TEST_F(FormHelp, RealRightClickOnAnEditOffersWhatsThisAndShowsItsHelp) {
  // The form is brought to the foreground, and the edit must be the window under the point, so
  // that the synthetic right click lands on it.
  SetForegroundWindow(Wnd());
  PumpFor(30);
  POINT C = CentreOf(Edit);
  ASSERT_EQ(WindowFromPoint(C), Edit->Handle());
  {
    lxtest::TMenuPicker Picker(true);
    lxtest::RightClick(C);
    ASSERT_TRUE(PumpUntil([&] { return CurrentPopup() != nullptr; }, 4000));
    EXPECT_EQ(Picker.Menu(), Help->WhatsThisMenu());  // ours, not the edit's own menu
  }
  // OnWhatsThis runs once per click, at the button release.
  EXPECT_EQ(Reports.WhatsThis, 1);  // asked once, at the release
  EXPECT_EQ(CurrentPopup()->Control(), Edit);
  EXPECT_EQ(CurrentPopup()->Text(), "The [B]name[DEF] of the script.");
  CurrentPopup()->Close();

  // While a menu of the form is open nothing is offered: the edit keeps its own menu then.
  SendMessageA(Wnd(), WM_ENTERMENULOOP, FALSE, 0);
  // While a menu loop runs, right clicks are not taken over. The edit opens its own menu, which
  // the picker cancels, and OnWhatsThis is not asked.
  EXPECT_TRUE(Help->InMenuLoop());
  const int Asked = Reports.WhatsThis;
  {
    lxtest::TMenuPicker Escape(false);
    lxtest::RightClick(C);
    PumpUntil([&] { return Escape.Seen(); }, 2000);
    PumpFor(100);
    EXPECT_NE(Escape.Menu(), Help->WhatsThisMenu());
  }
  EXPECT_EQ(Reports.WhatsThis, Asked);
  SendMessageA(Wnd(), WM_EXITMENULOOP, FALSE, 0);
  EXPECT_FALSE(Help->InMenuLoop());
}

TEST_F(FormHelp, RightClicksThatGetNoHelpReachTheControl) {
  // Right clicks that get no help must still reach the control. The helper returns the menu a real
  // right click opens, or null if no menu is seen within 10 seconds.
  SetForegroundWindow(Wnd());
  PumpFor(30);
  const POINT C = CentreOf(Edit);
  ASSERT_EQ(WindowFromPoint(C), Edit->Handle());
  // The menu that a real right click on the edit opens: the edit's own, or none at all.
  auto MenuOfARightClick = [&] {
    lxtest::TMenuPicker Escape(false, 15000);
    lxtest::RightClick(C);
    PumpUntil([&] { return Escape.Seen(); }, 10000);
    PumpFor(50);
    return Escape.Seen() ? Escape.Menu() : nullptr;
  };
  // Not Active: no help, so the edit keeps its Cut/Copy/Paste menu.
  Help->SetActive(false);
  // When inactive, the edit's own menu appears, not the What's This menu.
  HMENU Menu = MenuOfARightClick();
  EXPECT_NE(Menu, nullptr);
  EXPECT_NE(Menu, Help->WhatsThisMenu());
  // Active, but OnWhatsThis declines both the menu and the help.
  Help->SetActive(true);
  // When OnWhatsThis declines both, it is still asked once, but the edit's own menu appears and no
  // popup is shown.
  Reports.ShowPopup = false;
  Menu = MenuOfARightClick();
  EXPECT_EQ(Reports.WhatsThis, 1);
  EXPECT_NE(Menu, nullptr);
  EXPECT_NE(Menu, Help->WhatsThisMenu());
  EXPECT_EQ(CurrentPopup(), nullptr);
}

// ---- Links ------------------------------------------------------------------------------------

// A tool button as the form help sees one: published Down, GroupIndex, AllowAllUp and OnClick.
class TFakeToolButton : public TComponent {
  // Registers Down, GroupIndex, AllowAllUp and OnClick as properties by name. The form help
  // reaches them through these names: it sets GroupIndex and AllowAllUp and watches OnClick.
  VD_CLASS(TFakeToolButton, TComponent);

public:
  using TComponent::TComponent;
  bool Down = false;
  int GroupIndex = 0;
  bool AllowAllUp = false;
  TNotifyEvent OnClick;
  void Click() { OnClick(this); }
};
VD_DEFINE_CLASS(TFakeToolButton) {
  C.Property("Down", &TFakeToolButton::Down, &TFakeToolButton::Down);
  C.Property("GroupIndex", &TFakeToolButton::GroupIndex, &TFakeToolButton::GroupIndex);
  C.Property("AllowAllUp", &TFakeToolButton::AllowAllUp, &TFakeToolButton::AllowAllUp);
  C.Property("OnClick", &TFakeToolButton::OnClick, &TFakeToolButton::OnClick);
}

TEST_F(FormHelp, MenuItemsAndToolButtonsAreWiredAndForgottenWhenFreed) {
  // Clicking the linked menu item starts help mode. Freeing the item clears the link, so the form
  // help keeps no pointer to it.
  TMenuItem* Item = TMenuItem::Create(nullptr);
  Help->WhatsThis()->SetMenuItem(Item);
  Item->Click();
  EXPECT_TRUE(Help->HelpMode());
  ReleaseCapture();
  EXPECT_FALSE(Help->HelpMode());
  Item->Free();
  EXPECT_EQ(Help->WhatsThis()->MenuItem(), nullptr);

  TFakeToolButton* Tool = TFakeToolButton::Create(nullptr);
  // Linking the tool button sets its GroupIndex to lxWhatsThisGroupIndex and AllowAllUp to true. A
  // click presses it and starts help mode, and releasing the capture raises it again.
  Help->WhatsThis()->SetToolbarButton(Tool);
  EXPECT_EQ(Tool->GroupIndex, lxWhatsThisGroupIndex);
  EXPECT_TRUE(Tool->AllowAllUp);
  Tool->Click();
  EXPECT_TRUE(Tool->Down);
  EXPECT_EQ(Help->PressedToolButton(), Tool);
  EXPECT_TRUE(Help->HelpMode());
  ReleaseCapture();
  EXPECT_FALSE(Tool->Down);
  EXPECT_EQ(Help->PressedToolButton(), nullptr);
  Tool->Click();
  EXPECT_EQ(Help->PressedToolButton(), Tool);
  // Freeing the button while it is pressed clears both the pressed button and the link. The mode
  // then ends normally with the capture.
  Tool->Free();  // freed while pressed
  EXPECT_EQ(Help->PressedToolButton(), nullptr);
  EXPECT_EQ(Help->WhatsThis()->ToolbarButton(), nullptr);
  ReleaseCapture();
  EXPECT_FALSE(Help->HelpMode());

  // A help control freed before its posted notice arrives.
  TEdit* Gone = TEdit::Create(nullptr);
  // Gone is not owned by any component, only parented to the form, so it is freed by hand below.
  Gone->SetParent(Form);
  Gone->SetBounds(250, 80, 100, 24);
  Gone->SetHint("x");
  // The hook remembers Gone and posts a notice. Freeing Gone clears the remembered control, so
  // when the notice is pumped, OnWhatsThis is not asked.
  EXPECT_TRUE(Help->HookRightButtonUp(CentreOf(Gone)));
  EXPECT_EQ(Help->HelpControl(), Gone);
  Gone->Free();
  EXPECT_EQ(Help->HelpControl(), nullptr);
  const int Asked = Reports.WhatsThis;
  PumpFor(30);
  EXPECT_EQ(Reports.WhatsThis, Asked);
}

// ---- A borderless page read from its form description ------------------------------------------

class TScriptPage : public TForm {
  // Author and lxFormHelp1 are registered as fields, so reading a description fills them from the
  // objects of the same names.
  VD_CLASS(TScriptPage, TForm);

public:
  using TForm::TForm;
  TEdit* Author = nullptr;
  TlxFormHelp* lxFormHelp1 = nullptr;
};
VD_DEFINE_CLASS(TScriptPage) {
  C.Field("Author", &TScriptPage::Author);
  C.Field("lxFormHelp1", &TScriptPage::lxFormHelp1);
}

// A borderless page with one hinted edit and a form help. Its caption button is hidden, its system
// menu item is placed at position 7 and not applied, and its What's This caption is given
// explicitly.
const char* const kPageText = R"(object ScriptPage: TScriptPage
  BorderStyle = bsNone
  Caption = 'Script Info'
  ClientHeight = 200
  ClientWidth = 300
  object Author: TEdit
    Left = 20
    Top = 20
    Width = 180
    Height = 21
    Hint = 'Author|The author of the script.'
  end
  object lxFormHelp1: TlxFormHelp
    CaptionButton.BtnOrder = 0
    CaptionButton.CursorDown = crHelp
    CaptionButton.Hint = 'Help'
    CaptionButton.Visible = False
    SystemMenu.ApplyToMenu = False
    SystemMenu.Caption = '&What''s This?'
    SystemMenu.Position = 7
    SystemMenu.Separators = [seBefore]
    WhatsThis.Caption = '&What''s This?'
  end
end
)";

TEST(FormHelpPage, ButtonsReadFromADescriptionAreSortedByTheirOrder) {
  // The three form helps are read with orders 1, 0 and 1. The orders are then renumbered 0, 1, 2:
  // equal orders keep their creation order, and the button with the lower order gets the smaller
  // offset.
  EnsureUnitsStarted();
  TScriptPage* Page = TScriptPage::Create(nullptr, CreateNewForm);
  ReadComponentFromText(R"(object ScriptPage: TScriptPage
  object lxFormHelp1: TlxFormHelp
    CaptionButton.BtnOrder = 1
    CaptionButton.Visible = True
  end
  object Second: TlxFormHelp
    CaptionButton.BtnOrder = 0
    CaptionButton.Visible = True
  end
  object Third: TlxFormHelp
    CaptionButton.BtnOrder = 1
    CaptionButton.Visible = True
  end
end
)",
                        Page);
  auto* First = Page->lxFormHelp1;
  // Second and Third have no registered fields, so they are looked up by name.
  auto* Second = dynamic_cast<TlxFormHelp*>(Page->FindComponent("Second"));
  auto* Third = dynamic_cast<TlxFormHelp*>(Page->FindComponent("Third"));
  ASSERT_TRUE(First && Second && Third);
  EXPECT_EQ(Second->BtnOrder(), 0);
  EXPECT_EQ(First->BtnOrder(), 1);  // equal orders keep their creation order
  EXPECT_EQ(Third->BtnOrder(), 2);
  EXPECT_LT(Second->Offset(), First->Offset());
  // The hook belongs to the first form help created, even though its order is not the lowest.
  EXPECT_EQ(MouseHookOwner(), First);  // the first one that enabled right-click help
  Page->Free();
}

TEST(FormHelpPage, APageFromItsDescriptionGivesRightClickHelp) {
  EnsureUnitsStarted();
  // The property sheet's page: a plain window holding the borderless form.
  WNDCLASSA Class{};
  // A bare window class using the default procedure serves as the foreign parent that hosts the
  // borderless page.
  Class.lpfnWndProc = DefWindowProcA;
  Class.hInstance = GetModuleHandleA(nullptr);
  Class.lpszClassName = "LxTestSheetPage";
  RegisterClassA(&Class);
  HWND Sheet = CreateWindowExA(WS_EX_TOPMOST, "LxTestSheetPage", "Properties", WS_POPUP | WS_VISIBLE, 500, 300, 340,
                               240, nullptr, nullptr, Class.hInstance, nullptr);
  ASSERT_NE(Sheet, nullptr);
  TScriptPage* Page = TScriptPage::Create(nullptr, CreateNewForm);
  // The page is placed inside the sheet window before its description is read and before it is
  // shown.
  Page->SetParentWindow(Sheet);
  ReadComponentFromText(kPageText, Page);
  Page->Show();
  ASSERT_NE(Page->lxFormHelp1, nullptr);
  TlxFormHelp* H = Page->lxFormHelp1;
  EXPECT_FALSE(H->Visible());
  EXPECT_EQ(H->SystemMenu()->Position(), 7);
  EXPECT_EQ(H->SystemMenu()->Separators(), TlxMenuSeparators({seBefore}));
  // With ApplyToMenu false, the item is never put into a system menu. The other checks confirm the
  // values read from the description, and the single form help owns the hook.
  EXPECT_FALSE(H->SystemMenu()->Applied());
  EXPECT_EQ(H->BtnOrder(), 0);
  EXPECT_EQ(MouseHookOwner(), H);

  // Written back, the form help keeps what the description says.
  std::string Text = WriteComponentToText(Page);
  // Writing the page back keeps the description's caption-button visibility, separators and
  // position as text.
  EXPECT_NE(Text.find("CaptionButton.Visible = False"), std::string::npos) << Text;
  EXPECT_NE(Text.find("SystemMenu.Separators = [seBefore]"), std::string::npos) << Text;
  EXPECT_NE(Text.find("SystemMenu.Position = 7"), std::string::npos) << Text;

  // The sheet is brought to the foreground, and a real right click on Author then gets the What's
  // This menu and Author's long hint through the hook.
  SetForegroundWindow(Sheet);
  PumpFor(30);
  POINT C = CentreOf(Page->Author);
  {
    lxtest::TMenuPicker Picker(true);
    lxtest::RightClick(C);
    PumpUntil([&] { return CurrentPopup() != nullptr; }, 4000);
    EXPECT_EQ(Picker.Menu(), H->WhatsThisMenu());
  }
  ASSERT_NE(CurrentPopup(), nullptr);
  EXPECT_EQ(CurrentPopup()->Control(), Page->Author);
  EXPECT_EQ(CurrentPopup()->Text(), "The author of the script.");
  // WM_HELP for a window shows the help of the control under the mouse.
  CurrentPopup()->Close();
  // WM_HELP sent to the page shows the help of the control under the cursor.
  SetCursorPos(C.x, C.y);
  HELPINFO Info{};
  Info.cbSize = sizeof Info;
  Info.iContextType = HELPINFO_WINDOW;
  SendMessageA(Page->Handle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
  ASSERT_NE(CurrentPopup(), nullptr);
  EXPECT_EQ(CurrentPopup()->Control(), Page->Author);
  // Freeing the page closes its popup. The sheet is destroyed afterwards.
  Page->Free();
  EXPECT_EQ(CurrentPopup(), nullptr);
  DestroyWindow(Sheet);
}

}  // namespace
