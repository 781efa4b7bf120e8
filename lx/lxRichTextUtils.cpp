#include "lx/lxRichTextUtils.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "classlib/Forms.h"
#include "classlib/SyncObjs.h"
#include "classlib/SysUtils.h"
#include "lx/lxGraphics.h"

using namespace lxrichtext_detail;

// ---- DrawRichText -------------------------------------------------------------------------------

namespace {

static_assert(TFontStyles{fsBold}.Bits() == kRichBold && TFontStyles{fsItalic}.Bits() == kRichItalic &&
              TFontStyles{fsUnderline}.Bits() == kRichUnderline && TFontStyles{fsStrikeOut}.Bits() == kRichStrikeOut);

TRichState StateOf(const TFont* Font) { return {Font->Style().Bits(), Font->Color()}; }

void SetState(TFont* Font, const TRichState& State) {
  Font->SetStyle(TFontStyles::FromBits(State.Style));
  Font->SetColor(State.Color);
}

// Where the glyphs of one font end, asked of the font system at most once per font and character:
// Wine answers a glyph query on a symbol face (Marlett, Symbol, Wingdings) in half a millisecond,
// a hundred times what a text face costs, and measuring asks for the last glyphs of every piece.
class TFontInk {
public:
  // Right: where the glyph's ink ends, from its origin (0 when it has none).
  struct TGlyph {
    int Advance = 0;
    int Right = 0;
  };

  // Of the font selected into DC.
  explicit TFontInk(HDC DC) {
    TEXTMETRICA Metrics{};
    GetTextMetricsA(DC, &Metrics);
    // A raster face draws inside its advance (Wine draws its italic without a slant), whatever box
    // the outline query makes up for it.
    FOutline = (Metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) != 0;
    FReach = Metrics.tmMaxCharWidth + Metrics.tmHeight + Metrics.tmOverhang;
  }

  // The glyphs may hang past their advance.
  bool Outline() const { return FOutline; }
  // A glyph whose origin is that far left of a point has no ink past it.
  int Reach() const { return FReach; }

  // C in the font selected into DC; the caller holds InkLock().
  TGlyph Glyph(HDC DC, unsigned char C) {
    if (!FKnown[C]) {
      FGlyphs[C] = Ask(DC, C);
      FKnown[C] = true;
    }
    return FGlyphs[C];
  }

private:
  // The glyph's real ink, from its bitmap's columns: the outline's box (GGO_METRICS) can be wider
  // than what is drawn, by a pixel in a plain face and by several in a synthesized italic. The
  // bits are asked for at once into a buffer most glyphs fit (asking a symbol face for the size
  // first costs as much again).
  static TGlyph Ask(HDC DC, unsigned char C) {
    const MAT2 Identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS Metrics{};
    std::vector<BYTE> Bits(64 * 1024);
    DWORD Size = GetGlyphOutlineA(DC, C, GGO_GRAY8_BITMAP, &Metrics, static_cast<DWORD>(Bits.size()), Bits.data(),
                                  &Identity);
    if (Size == GDI_ERROR) {
      Size = GetGlyphOutlineA(DC, C, GGO_GRAY8_BITMAP, &Metrics, 0, nullptr, &Identity);
      if (Size != GDI_ERROR && Size > Bits.size()) {
        Bits.resize(Size);
        Size = GetGlyphOutlineA(DC, C, GGO_GRAY8_BITMAP, &Metrics, Size, Bits.data(), &Identity);
      }
    }
    TGlyph G;
    if (Size == GDI_ERROR || Size > Bits.size()) {
      const char Text = static_cast<char>(C);
      SIZE Extent{};
      GetTextExtentPoint32A(DC, &Text, 1, &Extent);
      G.Advance = Extent.cx;
      return G;
    }
    G.Advance = Metrics.gmCellIncX;
    const size_t Pitch = (Metrics.gmBlackBoxX + 3) & ~3u;
    for (size_t Column = std::min<size_t>(Metrics.gmBlackBoxX, Pitch); Column-- > 0;)
      for (size_t Row = 0; Row < Metrics.gmBlackBoxY && (Row + 1) * Pitch <= Size; ++Row)
        if (Bits[Row * Pitch + Column]) {
          G.Right = Metrics.gmptGlyphOrigin.x + static_cast<int>(Column) + 1;
          return G;
        }
    return G;  // no ink (a blank)
  }

  bool FOutline = false;
  int FReach = 0;
  std::array<TGlyph, 256> FGlyphs{};
  std::bitset<256> FKnown;
};

TCriticalSection& InkLock() {
  static TCriticalSection Lock;
  return Lock;
}

// The ink record of the font selected into DC, by what the font was made from; the caller holds
// InkLock(). A few dozen fonts are kept; past that the records start anew (a record in use lives on).
std::shared_ptr<TFontInk> FontInk(HDC DC, HFONT Font) {
  static std::map<std::string, std::shared_ptr<TFontInk>> Fonts;
  LOGFONTA Log{};
  if (!GetObjectA(Font, sizeof(Log), &Log)) return std::make_shared<TFontInk>(DC);
  // Underline and strike-out lines are no part of a glyph.
  Log.lfUnderline = Log.lfStrikeOut = 0;
  const size_t NameLength = strnlen(Log.lfFaceName, LF_FACESIZE);
  std::fill(Log.lfFaceName + NameLength, Log.lfFaceName + LF_FACESIZE, '\0');
  std::string Key(reinterpret_cast<const char*>(&Log), sizeof(Log));
  auto It = Fonts.find(Key);
  if (It != Fonts.end()) return It->second;
  if (Fonts.size() >= 64) Fonts.clear();
  return Fonts.emplace(std::move(Key), std::make_shared<TFontInk>(DC)).first->second;
}

// Measures or draws one line of tagged text with the canvas font as the working font.
class TRichLinePainter {
public:
  TRichLinePainter(TCanvas* Canvas, TFont* Base, bool PlainText, bool ShowAccelChar, bool Emboss, char TagOpen,
                   char TagClose)
      : FCanvas(Canvas), FBase(Base), FPlainText(PlainText), FShowAccelChar(ShowAccelChar), FEmboss(Emboss),
        FTagOpen(TagOpen), FTagClose(TagClose) {}

  // The working font: the base font in State.
  void Set(const TRichState& State) {
    FCanvas->Font()->Assign(FBase);
    SetState(FCanvas->Font(), State);
  }

  // What a line's right end is: where its advance ends, drawn or not; or, for wrapping, where its
  // advance or its ink ends, whichever is farther (an italic glyph hangs past its advance).
  enum TMode { mDraw, mAdvance, mInk };

  // Returns the right end of the line.
  int Line(const std::string& Text, int X, int Y, TMode Mode) {
    FMode = Mode;
    FInkEnd = X;
    if (FPlainText) {
      Output(Text, X, Y);
      return std::max(X, FInkEnd);
    }
    for (const TRichToken& T : ScanTags(Text, FTagOpen, FTagClose)) {
      if (!T.IsTag) {
        Output(T.Value, X, Y);
        continue;
      }
      TRichState State = StateOf(FCanvas->Font());
      ApplyTag(T.Value, State, StateOf(FBase), FEmboss);
      SetState(FCanvas->Font(), State);
    }
    return std::max(X, FInkEnd);
  }

private:
  void Output(const std::string& Piece, int& X, int Y) {
    if (!FShowAccelChar) {
      Emit(Piece, X, Y);
      return;
    }
    for (const TAccelPiece& P : SplitAccelPieces(Piece)) {
      if (!P.Underline) {
        Emit(P.Text, X, Y);
        continue;
      }
      TFontStyles Old = FCanvas->Font()->Style();
      FCanvas->Font()->SetStyle(Old + TFontStyles{fsUnderline});
      Emit(P.Text, X, Y);
      FCanvas->Font()->SetStyle(Old);
    }
  }

  void Emit(const std::string& Text, int& X, int Y) {
    if (Text.empty()) return;
    if (FMode == mDraw) FCanvas->TextOut(X, Y, Text);
    X += FCanvas->TextWidth(Text);
    if (FMode == mInk) FInkEnd = std::max(FInkEnd, InkEnd(Text, X));
  }

  // Where the ink of Text, whose advance ends at End, ends: its last glyphs' (only a glyph less
  // than the font's reach before End can pass it).
  int InkEnd(const std::string& Text, int End) {
    HDC DC = FCanvas->Handle();
    std::lock_guard<TCriticalSection> Guard(InkLock());
    std::shared_ptr<TFontInk>& Ink = FInk[FCanvas->Font()->Style().Bits() & 15];
    if (!Ink) Ink = FontInk(DC, FCanvas->Font()->Handle());
    if (!Ink->Outline()) return End;
    int Reach = End, Back = 0;
    for (size_t I = Text.size(); I-- > 0 && Back < Ink->Reach();) {
      const TFontInk::TGlyph G = Ink->Glyph(DC, static_cast<unsigned char>(Text[I]));
      Back += G.Advance;
      Reach = std::max(Reach, End - Back + G.Right);
    }
    return Reach;
  }

  TCanvas* FCanvas;
  TFont* FBase;
  bool FPlainText;
  bool FShowAccelChar;
  bool FEmboss;
  char FTagOpen;
  char FTagClose;
  TMode FMode = mDraw;
  int FInkEnd = 0;                                // of the line so far
  std::array<std::shared_ptr<TFontInk>, 16> FInk;  // by the working font's style
};

// The lines of Text as DrawRichText lays them out, each measured by Painter from the state the
// lines before it leave.
TRichLayout LayOut(TRichLinePainter& Painter, const std::string& Text, bool WordWrap, int WrapWidth, int MarginH,
                   TAlignment Alignment, const TRichWrapRules& Rules) {
  return LayoutRichText(
      Text, WordWrap, WrapWidth, MarginH, Alignment,
      [&](const std::string& Line, const TRichState& From) {
        Painter.Set(From);
        return Painter.Line(Line, MarginH, 0, TRichLinePainter::mInk);
      },
      Rules);
}

void PlaceOnScreen(TPoint& Position, int Width, int Height) {
  int ScreenW = GetSystemMetrics(SM_CXSCREEN);
  int ScreenH = GetSystemMetrics(SM_CYSCREEN);
  Position.x -= Width / 2;
  if (Position.x > ScreenW - Width) Position.x = ScreenW - Width;
  if (Position.x < 0) Position.x = 0;
  if (Position.y < 0) Position.y = 0;
  if (Position.y + Height > ScreenH) Position.y = ScreenH - Height - 20;
}

// A checkered band six pixels wide below and right of the box that ends 7 pixels before the edges.
void DrawShadow(HDC DC, int Width, int Height, TColor ShadowColor) {
  COLORREF C = ColorToRGB(ShadowColor);
  int Right = Width - 7;
  int Bottom = Height - 7;
  for (int X = 7; X <= Right; ++X)
    for (int D : {1, 3, 5}) SetPixel(DC, X, Bottom + D + (X % 2 == 0 ? 1 : 0), C);
  for (int Y = Bottom + 7; Y >= 7; --Y)
    for (int D : {6, 4, 2}) SetPixel(DC, Right + D - (((Y ^ Bottom) & 1) == 0 ? 0 : 1), Y, C);
}

}  // namespace

void DrawRichText(TBitmap* Bitmap, HDC BackgroundDC, TPoint Origin, TPoint& Position, const std::string& Text,
                  TFont* Font, TColor Color, TColor ShadowColor, bool PlainText, bool AutoWidth, bool WordWrap,
                  int WrapWidth, TAlignment Alignment, char TagOpen, char TagClose, int MarginH, int MarginV,
                  bool Border, bool Shadow, bool Emboss, bool ShowAccelChar, TPoint& Size) {
  if (WrapWidth < 0) {
    Size = Point(0, 0);
    return;
  }
  TCanvas* Canvas = Bitmap->Canvas();
  Canvas->Font()->Assign(Font);
  int LineHeight = GetTextHeight(Canvas);
  TRichLinePainter Painter(Canvas, Font, PlainText, ShowAccelChar, Emboss, TagOpen, TagClose);

  // Each line is measured in the state the lines before it leave, as each pass below draws it.
  const TRichState Base = StateOf(Font);
  const TRichWrapRules Rules{!PlainText, TagOpen, TagClose, ShowAccelChar, Base};
  TRichLayout Layout = LayOut(Painter, Text, WordWrap, WrapWidth, MarginH, Alignment, Rules);

  int Width = WrapWidth;
  if (AutoWidth && Alignment == taLeftJustify) Width = Layout.Widest + MarginH + (Shadow ? 7 : 0);
  int Height = static_cast<int>(Layout.Lines.size()) * LineHeight + 2 * MarginV + (Shadow ? 8 : 0);
  Size.x = Layout.Widest;
  if (Position.x != 0 && Position.y != 0) {
    PlaceOnScreen(Position, Width, Height);
    Origin = Position;
  }

  Bitmap->SetSize(Width, Height);
  bool Draw = !Bitmap->Empty();
  if (Draw) {
    Canvas->Brush()->SetColor(Color);
    if (BackgroundDC) BitBlt(Canvas->Handle(), 0, 0, Width, Height, BackgroundDC, Origin.x, Origin.y, SRCCOPY);
    else Canvas->FillRect(Rect(0, 0, Width, Height));
    if (Border) {
      int S = Shadow ? 6 : 0;
      Canvas->Rectangle(0, 0, Width - S, Height - S);
      Canvas->Brush()->SetColor(clBtnFace);
      Canvas->FrameRect(Rect(1, 1, Width - S - 1, Height - S - 1));
      Canvas->Brush()->SetColor(Color);
    } else {
      Canvas->Brush()->SetStyle(bsClear);  // text on a transparent background
    }
    if (Shadow) DrawShadow(Canvas->Handle(), Width, Height, ShadowColor);
  }

  // A wrapped line is drawn as it was measured: without its trailing blanks (an underline or
  // strike-out line would cover them, past the right margin; a right-aligned line would start
  // left of its words' place).
  const bool DrawTrimmed = WordWrap;
  const TRichLinePainter::TMode Mode = Draw ? TRichLinePainter::mDraw : TRichLinePainter::mAdvance;
  auto Pass = [&](int MH, int MV, std::optional<TColor> PassColor) {
    Painter.Set(PassColor ? TRichState{Base.Style, *PassColor} : Base);
    int Y = MV;
    int Widest = 0;
    for (size_t I = 0; I < Layout.Lines.size(); ++I) {
      int X = MH;
      if (Alignment != taLeftJustify) {
        X = WrapWidth - MH - Layout.Widths[I];
        if (Alignment == taCenter) X >>= 1;
      }
      const std::string& Line = Layout.Lines[I];
      Widest = std::max(Widest, Painter.Line(DrawTrimmed ? TrimRight(Line) : Line, X, Y, Mode));
      Y += LineHeight;
    }
    return Point(Widest, Y);
  };
  TPoint End;
  if (Emboss) {
    Pass(MarginH + 1, MarginV + 1, clBtnHighlight);
    End = Pass(MarginH, MarginV, clBtnShadow);
  } else {
    End = Pass(MarginH, MarginV, std::nullopt);
  }
  Size.y = End.y;
  if (!AutoWidth && !WordWrap) Size.x = End.x;
}

int lxrichtext_detail::WidestRichTextLine(const std::string& Text, TFont* Font, bool PlainText, char TagOpen,
                                          char TagClose, int MarginH) {
  TObjectPtr<TBitmap> Scratch(TBitmap::Create());  // its canvas measures
  Scratch->Canvas()->Font()->Assign(Font);
  TRichLinePainter Painter(Scratch->Canvas(), Font, PlainText, false, false, TagOpen, TagClose);
  const TRichWrapRules Rules{!PlainText, TagOpen, TagClose, false, StateOf(Font)};
  // Wrapped at a width no line reaches: every line is measured, and none is cut.
  return LayOut(Painter, Text, true, std::numeric_limits<int>::max() / 2, MarginH, taLeftJustify, Rules).Widest;
}

// ---- FindFormHelp -------------------------------------------------------------------------------

namespace {

bool IsFormHelp(TComponent* C) {
  for (TClass Cls = C->ClassType(); Cls; Cls = Cls->ClassParent())
    if (SameText(Cls->ClassName(), "TlxFormHelp")) return true;
  return false;
}

}  // namespace

TComponent* FindFormHelpComponent(TComponent* Control) noexcept {
  try {
    TComponent* Top = Control;
    if (!Top) return nullptr;
    while (Top->Owner() && !dynamic_cast<TApplication*>(Top->Owner())) Top = Top->Owner();
    for (int I = 0; I < Top->ComponentCount(); ++I)
      if (IsFormHelp(Top->Components(I))) return Top->Components(I);
  } catch (...) {
  }
  return nullptr;
}
