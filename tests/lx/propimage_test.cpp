// The proportional image: the destination rectangle (the worked examples, every alignment,
// pictures larger than the control, empty sizes), real drawing of a two-colour bitmap and of an
// icon with transparent pixels, AutoSize, the JPEG options with and without a JPEG picture, a
// progressive JPEG shown pass by pass, the palette request of an 8-bit JPEG, a scale set from
// OnProgress (through the component or on the JPEG itself), a JPEG that fails half-way
// leaving nothing behind, and, over a grid of progress handlers (changing the scale, the JPEG, both
// in turn or the graphic's class one to eight times, at every decoding, throwing at each stage,
// dropping the graphic), AutoSize following the picture the control ends with while its paints
// still end. In a heap whose freed blocks fault: a handler that frees its own control (from
// OnProgress at each stage, returning or throwing, or from OnResize) leaves it untouched and the
// form painting, and one that releases the form lets it go.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lx/lxPropImage.h"
#include "tests/classlib/graphics_test_support.h"
#include "tests/lx/lxPaintTestSupport.h"
#include "tests/support/GuardHeap.h"
#include "tests/support/RunProgram.h"

using namespace testsupport;
using namespace lxtest;

namespace {

constexpr int kFormW = 200, kFormH = 160;

// Left half red, right half blue.
TBitmap* TwoColours(int W, int H) {
  TBitmap* B = TBitmap::Create();
  B->SetPixelFormat(pf24bit);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(clRed);
  B->Canvas()->FillRect(Rect(0, 0, W / 2, H));
  B->Canvas()->Brush()->SetColor(clBlue);
  B->Canvas()->FillRect(Rect(W / 2, 0, W, H));
  return B;
}

TJPEGImage* QuadrantJpeg(bool Progressive, int W = 64, int H = 48) {
  TObjectPtr<TBitmap> Source(TwoColours(W, H));
  TObjectPtr<TJPEGImage> Encoder(TJPEGImage::Create());
  Encoder->SetProgressiveEncoding(Progressive);
  Encoder->Assign(Source.get());
  TMemoryStream S;
  Encoder->SaveToStream(S);
  S.SetPosition(0);
  TJPEGImage* J = TJPEGImage::Create();
  J->LoadFromStream(S);
  return J;
}

class PropImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    Form = NewPlainForm(420, 300, kFormW, kFormH);
    Image = TlxProportionalImage::Create(Form);
    Image->SetParent(Form);
    Image->SetBounds(20, 20, 100, 100);
    Form->HandleNeeded();
  }
  void TearDown() override { FreeAndNil(Form); }

  // The pixel at (X, Y) of the image as the form prints it.
  COLORREF At(int X, int Y) {
    TPixelDC Pixels(kFormW, kFormH);
    PrintClient(Form->Handle(), Pixels);
    return Pixels.Pixel(Image->Left() + X, Image->Top() + Y);
  }

  // The pixel at (X, Y) of the image (or of Control) as the screen shows it.
  COLORREF OnScreen(int X, int Y, TControl* Control = nullptr) {
    if (!Control) Control = Image;
    HDC DC = GetDC(Form->Handle());
    COLORREF C = GetPixel(DC, Control->Left() + X, Control->Top() + Y);
    ReleaseDC(Form->Handle(), DC);
    return C;
  }

  TForm* Form = nullptr;
  TlxProportionalImage* Image = nullptr;
};

// Runs Action at each psEnding, up to Limit times (so that a request that loops ends); counts the
// decodings at psStarting.
struct TAtEnding {
  std::function<void()> Action;
  int Limit = 1;
  int Endings = 0;
  int Decodings = 0;
  void Hit(TObject*, TProgressStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    if (Stage == psStarting) ++Decodings;
    if (Stage == psEnding && ++Endings <= Limit) Action();
  }
};

struct TProgressCount {
  int Redraws = 0;
  int Calls = 0;
  void Hit(TObject*, TProgressStage, uint8_t, bool RedrawNow, const TRect&, const std::string&) {
    ++Calls;
    Redraws += RedrawNow ? 1 : 0;
  }
};

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// Decodings one paint may bring about: a handler changing the picture at every decoding still
// lets the paints end (nine paints that decode twice, then one that draws what they left).
constexpr int kMostDecodings = 18;

}  // namespace

TEST(ProportionalRect, WorkedExamplesAlignmentsAndPicturesLargerThanTheArea) {
  auto Is = [](TRect R, int L, int T, int W, int H) {
    return R.left == L && R.top == T && R.right - R.left == W && R.bottom - R.top == H;
  };
  EXPECT_TRUE(Is(ProportionalRect(32, 32, 105, 105, false, true, iaCenter), 36, 36, 32, 32));
  EXPECT_TRUE(Is(ProportionalRect(400, 200, 100, 100, false, true, iaCenter), 0, 25, 100, 50));
  EXPECT_TRUE(Is(ProportionalRect(200, 400, 100, 100, false, true, iaCenter), 25, 0, 50, 100));
  EXPECT_TRUE(Is(ProportionalRect(300, 300, 100, 60, false, true, iaCenter), 20, 0, 60, 60));
  EXPECT_TRUE(Is(ProportionalRect(40, 20, 100, 100, true, true, iaCenter), 0, 25, 100, 50)) << "Stretch enlarges";
  EXPECT_TRUE(Is(ProportionalRect(40, 20, 100, 90, true, false, iaCenter), 0, 0, 100, 90));

  const struct {
    TlxImageAlignment A;
    int X, Y;
  } Places[] = {{iaCenter, 30, 40},   {iaLeft, 0, 40},      {iaTop, 30, 0},
                {iaRight, 60, 40},    {iaBottom, 30, 80},   {iaTopLeft, 0, 0},
                {iaTopRight, 60, 0},  {iaBottomLeft, 0, 80}, {iaBottomRight, 60, 80}};
  for (const auto& P : Places)
    EXPECT_TRUE(Is(ProportionalRect(40, 20, 100, 100, false, true, P.A), P.X, P.Y, 40, 20)) << P.A;

  // Neither stretched nor proportional: a larger picture keeps its size, centred over the area
  // (half the negative free space, toward zero).
  EXPECT_TRUE(Is(ProportionalRect(105, 31, 100, 20, false, false, iaCenter), -2, -5, 105, 31));
  EXPECT_TRUE(Is(ProportionalRect(105, 31, 100, 20, false, false, iaBottomRight), -5, -11, 105, 31));
  // Empty pictures and areas never divide by zero.
  EXPECT_TRUE(Is(ProportionalRect(0, 0, 100, 100, true, true, iaCenter), 0, 0, 100, 100));
  EXPECT_TRUE(Is(ProportionalRect(0, 50, 100, 100, false, true, iaTopLeft), 0, 0, 0, 50));
  EXPECT_TRUE(Is(ProportionalRect(40, 20, 0, 0, false, true, iaCenter), 0, 0, 0, 0));
}

TEST_F(PropImageTest, ABitmapIsDrawnAtItsPlaceWithAndWithoutTheIntermediateBitmap) {
  TObjectPtr<TBitmap> Picture(TwoColours(40, 20));
  Image->Picture()->SetGraphic(Picture.get());
  for (bool Fixed : {true, false}) {
    SCOPED_TRACE(Fixed ? "fixed stretching" : "direct");
    Image->SetFixedStretching(Fixed);
    Image->SetStretch(false);
    Image->SetProportional(true);
    EXPECT_EQ(At(35, 50), kRed) << "natural size at (30, 40)";
    EXPECT_EQ(At(65, 50), kBlue);
    EXPECT_EQ(At(29, 50), kWhite);
    EXPECT_EQ(At(35, 39), kWhite);
    Image->SetStretch(true);
    EXPECT_EQ(At(5, 50), kRed) << "100 x 50 at (0, 25)";
    EXPECT_EQ(At(95, 50), kBlue);
    EXPECT_EQ(At(50, 20), kWhite);
    EXPECT_EQ(At(50, 80), kWhite);
    Image->SetProportional(false);
    EXPECT_EQ(At(5, 2), kRed) << "the whole area";
    EXPECT_EQ(At(95, 97), kBlue);
  }
}

TEST_F(PropImageTest, IconsKeepTheirTransparentPixelsAndAutoSizeTakesThePictureSize) {
  TObjectPtr<TIcon> Icon(TIcon::Create());
  Icon->SetHandle(gfxtest::MakeIcon(32, 8));
  Image->SetBounds(20, 20, 105, 105);
  Image->Picture()->SetGraphic(Icon.get());
  EXPECT_TRUE(Image->FixedStretching());
  EXPECT_EQ(At(36 + 16, 36 + 16), kRed);
  EXPECT_EQ(At(36 + 2, 36 + 2), kWhite) << "the form shows through";

  Image->SetAutoSize(true);
  EXPECT_EQ(Image->Width(), 32);
  EXPECT_EQ(Image->Height(), 32);
  EXPECT_EQ(At(16, 16), kRed);

  // Aligned to the top: the picture's height, the form's width, and the paints end.
  Image->SetAlign(alTop);
  Form->Show();
  PumpFor(100);
  EXPECT_EQ(Image->Width(), kFormW);
  EXPECT_EQ(Image->Height(), 32);
  EXPECT_FALSE(GetUpdateRect(Form->Handle(), nullptr, FALSE));
}

TEST_F(PropImageTest, JpegPropertiesAreStoredWithoutAJpegAndGoToTheJpegWhenThereIsOne) {
  TlxJPEGProperties* P = Image->JPEGProperties();
  EXPECT_EQ(P->CompressionQuality(), 90);
  EXPECT_FALSE(P->Grayscale());
  EXPECT_EQ(P->Performance(), jpBestQuality);
  EXPECT_EQ(P->PixelFormat(), jf24Bit);
  EXPECT_FALSE(P->ProgressiveDisplay());
  EXPECT_FALSE(P->ProgressiveEncoding());
  EXPECT_EQ(P->Scale(), jsFullSize);
  EXPECT_TRUE(P->Smoothing());
  P->SetScale(jsHalf);
  P->SetCompressionQuality(40);
  EXPECT_EQ(P->Scale(), jsHalf);

  TObjectPtr<TJPEGImage> J(QuadrantJpeg(false));
  Image->Picture()->SetGraphic(J.get());
  auto* Held = dynamic_cast<TJPEGImage*>(Image->Picture()->Graphic());
  ASSERT_NE(Held, nullptr);
  EXPECT_EQ(Held->Scale(), jsHalf) << "applied when the picture changed";
  EXPECT_EQ(Held->CompressionQuality(), 40);
  EXPECT_EQ(Image->Picture()->Width(), 32);
  Held->SetProgressiveDisplay(true);
  EXPECT_FALSE(Held->ProgressiveDisplay()) << "the component's value holds";
  P->SetGrayscale(true);
  EXPECT_TRUE(Held->Grayscale());
  EXPECT_EQ(At(30, 50), kWhite) << "32 x 24 at (34, 38)";
  COLORREF Grey = At(40, 50);
  EXPECT_EQ(GetRValue(Grey), GetBValue(Grey));
  EXPECT_EQ(GetRValue(Grey), GetGValue(Grey));
  // A change of the picture applies the stored values again.
  Held->SetGrayscale(false);
  EXPECT_TRUE(Held->Grayscale());
}

TEST_F(PropImageTest, AJpegOptionTheImageRefusesIsStoredNowhere) {
  // While the rows are written the image refuses a new scale: both keep the old one, and the
  // picture's changes apply nothing the image did not take.
  struct TAtFirstPass {
    TlxJPEGProperties* P;
    int Refused = 0;
    void Hit(TObject*, TProgressStage Stage, uint8_t, bool, const TRect&, const std::string&) {
      if (Stage != psRunning || Refused) return;
      try {
        P->SetScale(jsHalf);
      } catch (const EJPEG&) {
        ++Refused;
      }
    }
  } Handler{Image->JPEGProperties()};
  Image->OnProgress = MakeEvent<&TAtFirstPass::Hit>(&Handler);
  Image->JPEGProperties()->SetProgressiveDisplay(true);
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(true));
  Image->Picture()->SetGraphic(J.get());
  auto* Held = dynamic_cast<TJPEGImage*>(Image->Picture()->Graphic());
  ASSERT_NE(Held, nullptr);
  Held->DIBNeeded();
  EXPECT_EQ(Handler.Refused, 1);
  Image->SetAlignment(iaTopLeft);  // the picture's change: the stored values go to the image
  EXPECT_EQ(Held->Scale(), jsFullSize);
  Image->Picture()->SetGraphic(nullptr);
  EXPECT_EQ(Image->JPEGProperties()->Scale(), jsFullSize) << "the stored value";
}

TEST_F(PropImageTest, ProgressiveJpegIsShownPassByPassWhilePainting) {
  TProgressCount Count;
  Image->OnProgress = MakeEvent<&TProgressCount::Hit>(&Count);
  Image->SetIncrementalDisplay(true);
  Image->JPEGProperties()->SetProgressiveDisplay(true);
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(true));
  Image->Picture()->SetGraphic(J.get());
  Form->Show();
  UpdateWindow(Form->Handle());
  PumpFor(50);
  EXPECT_GT(Count.Redraws, 1);
  EXPECT_FALSE(Image->Drawing());
  COLORREF Left = OnScreen(30, 50);
  EXPECT_GT(GetRValue(Left), 200);
  EXPECT_LT(GetBValue(Left), 60);
}

TEST_F(PropImageTest, AnEightBitJpegAsksTheActiveFormToRealiseItsPalette) {
  Form->Show();
  SetForegroundWindow(Form->Handle());
  SetActiveWindow(Form->Handle());
  PumpFor(50);
  ASSERT_EQ(GetActiveWindow(), Form->Handle());
  MSG Msg;
  while (PeekMessageA(&Msg, Form->Handle(), WM_QUERYNEWPALETTE, WM_QUERYNEWPALETTE, PM_REMOVE)) {
  }
  Image->JPEGProperties()->SetPixelFormat(jf8Bit);
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(false));
  Image->Picture()->SetGraphic(J.get());
  EXPECT_FALSE(PeekMessageA(&Msg, Form->Handle(), WM_QUERYNEWPALETTE, WM_QUERYNEWPALETTE, PM_NOREMOVE))
      << "no palette before decoding";
  // Decoded outside painting: the request is posted.
  EXPECT_NE(Image->Palette(), nullptr);
  EXPECT_TRUE(PeekMessageA(&Msg, Form->Handle(), WM_QUERYNEWPALETTE, WM_QUERYNEWPALETTE, PM_REMOVE));
  EXPECT_FALSE(Image->Picture()->Graphic()->PaletteModified());
}

TEST_F(PropImageTest, AScaleSetThroughTheComponentFromOnProgressIsShownByItself) {
  TAtEnding Handler{[&] { Image->JPEGProperties()->SetScale(jsHalf); }};
  Image->OnProgress = MakeEvent<&TAtEnding::Hit>(&Handler);
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(false));
  Image->Picture()->SetGraphic(J.get());
  Form->Show();
  UpdateWindow(Form->Handle());
  PumpFor(50);
  // The decoded colours are near the source's (JPEG is lossy).
  COLORREF Left = OnScreen(40, 50), Right = OnScreen(60, 50);
  EXPECT_TRUE(GetRValue(Left) > 200 && GetBValue(Left) < 60) << "32 x 24 at (34, 38)";
  EXPECT_TRUE(GetBValue(Right) > 200 && GetRValue(Right) < 60);
  EXPECT_EQ(OnScreen(30, 50), kWhite);
  EXPECT_EQ(OnScreen(40, 34), kWhite);

  // A handler that changes the scale at every decoding: each paint decodes at most twice, and the
  // paints end.
  TlxJPEGProperties* P = Image->JPEGProperties();
  TAtEnding Toggle{[&] { P->SetScale(P->Scale() == jsHalf ? jsFullSize : jsHalf); }, 1000};
  Image->OnProgress = MakeEvent<&TAtEnding::Hit>(&Toggle);
  P->SetSmoothing(false);  // decoded again at the next paint
  PumpFor(100);
  EXPECT_LE(Toggle.Endings, kMostDecodings);
  EXPECT_FALSE(GetUpdateRect(Form->Handle(), nullptr, FALSE));
}

TEST_F(PropImageTest, AScaleSetOnTheJpegFromOnProgressIsOverriddenWithoutALoop) {
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(false));
  Image->Picture()->SetGraphic(J.get());
  auto* Held = dynamic_cast<TJPEGImage*>(Image->Picture()->Graphic());
  ASSERT_NE(Held, nullptr);
  TAtEnding Handler{[&] { Held->SetScale(jsHalf); }, 20};
  Image->OnProgress = MakeEvent<&TAtEnding::Hit>(&Handler);
  EXPECT_EQ(Held->Bitmap()->Width(), 64);
  EXPECT_EQ(Handler.Endings, 1);
  EXPECT_EQ(Held->Scale(), jsFullSize) << "the component's value";
}

TEST_F(PropImageTest, AJpegFailingHalfWayLeavesNoBitmapAndEmptySizesDrawNothing) {
  TObjectPtr<TJPEGImage> Good(QuadrantJpeg(false));
  TMemoryStream S;
  Good->SaveToStream(S);
  std::vector<uint8_t> Bytes(static_cast<const uint8_t*>(S.Memory()), static_cast<const uint8_t*>(S.Memory()) + S.Size());
  size_t Scan = 0;
  while (Scan + 1 < Bytes.size() && !(Bytes[Scan] == 0xFF && Bytes[Scan + 1] == 0xDA)) ++Scan;
  Bytes.resize(Scan + (Bytes.size() - Scan) / 2);
  TMemoryStream Cut;
  Cut.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  Cut.SetPosition(0);
  TObjectPtr<TJPEGImage> Broken(TJPEGImage::Create());
  Broken->LoadFromStream(Cut);
  TPixelDC Pixels(kFormW, kFormH);
  PrintClient(Form->Handle(), Pixels);  // the form makes its brush once
  Image->Picture()->SetGraphic(Broken.get());

  TExceptionCollector Reports;
  long Before = graphics_detail::LiveGdiObjects();
  PrintClient(Form->Handle(), Pixels);
  EXPECT_EQ(graphics_detail::LiveGdiObjects(), Before);
  ASSERT_EQ(Reports.Reports.size(), 1u);
  EXPECT_EQ(Reports.Reports[0].ClassName, "EJPEG");
  EXPECT_FALSE(Image->Drawing());

  Image->Picture()->SetGraphic(nullptr);
  Image->SetBounds(20, 20, 0, 0);
  PrintClient(Form->Handle(), Pixels);
  Image->SetBounds(20, 20, 50, 50);
  TObjectPtr<TBitmap> Empty(TBitmap::Create());
  Image->Picture()->SetGraphic(Empty.get());
  Image->SetStretch(true);
  PrintClient(Form->Handle(), Pixels);
  EXPECT_TRUE(Reports.Reports.size() == 1u);
}

TEST_F(PropImageTest, AutoSizeTakesTheSizeAHandlersScaleGaveThePicture) {
  Image->SetAutoSize(true);
  for (bool Painted : {false, true}) {
    SCOPED_TRACE(Painted ? "painted" : "Bitmap()");
    Image->JPEGProperties()->SetScale(jsFullSize);
    TAtEnding Half{[&] { Image->JPEGProperties()->SetScale(jsHalf); }};
    Image->OnProgress = MakeEvent<&TAtEnding::Hit>(&Half);
    TObjectPtr<TJPEGImage> J(QuadrantJpeg(false));
    Image->Picture()->SetGraphic(J.get());
    ASSERT_EQ(Image->Width(), 64);
    if (Painted) {
      Form->Show();
      PumpFor(100);
    } else {
      dynamic_cast<TJPEGImage*>(Image->Picture()->Graphic())->Bitmap();
    }
    EXPECT_EQ(Image->Width(), 32);
    EXPECT_EQ(Image->Height(), 24);
    Image->OnProgress = {};
  }
  EXPECT_TRUE(Tinted(OnScreen(4, 12), TTint::Red));
  EXPECT_TRUE(Tinted(OnScreen(28, 12), TTint::Blue));
}

TEST_F(PropImageTest, OptionsSetOnTheJpegItselfGiveWayToTheComponentsValues) {
  Image->SetIncrementalDisplay(true);
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(true));
  Image->Picture()->SetGraphic(J.get());
  auto* Held = dynamic_cast<TJPEGImage*>(Image->Picture()->Graphic());
  ASSERT_NE(Held, nullptr);
  TProgressCount Count;
  struct TAtStarting {
    TJPEGImage* Held;
    TProgressCount& Count;
    void Hit(TObject* Sender, TProgressStage Stage, uint8_t Percent, bool RedrawNow, const TRect& R,
             const std::string& Msg) {
      if (Stage == psStarting) Held->SetProgressiveDisplay(true);
      Count.Hit(Sender, Stage, Percent, RedrawNow, R, Msg);
    }
  } Handler{Held, Count};
  Image->OnProgress = MakeEvent<&TAtStarting::Hit>(&Handler);
  Held->DIBNeeded();
  EXPECT_EQ(Count.Redraws, 0) << "no pass shown";
  EXPECT_FALSE(Image->JPEGProperties()->ProgressiveDisplay());
  Held->SetCompressionQuality(10);
  Held->SetProgressiveEncoding(true);
  EXPECT_EQ(Image->JPEGProperties()->CompressionQuality(), 90);
  EXPECT_FALSE(Image->JPEGProperties()->ProgressiveEncoding());
}

TEST_F(PropImageTest, AfterAHandlersExceptionTheControlShowsWhatTheHandlerLeft) {
  TExceptionCollector Reports;
  // EAbort after a new scale: the half picture, 32 x 24 at (34, 38).
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(false));
  Image->Picture()->SetGraphic(J.get());
  TAtEnding Abort{[&] {
    Image->JPEGProperties()->SetScale(jsHalf);
    throw EAbort("stop");
  }};
  Image->OnProgress = MakeEvent<&TAtEnding::Hit>(&Abort);
  Form->Show();
  PumpFor(100);
  EXPECT_TRUE(Tinted(OnScreen(40, 50), TTint::Red));
  EXPECT_TRUE(Tinted(OnScreen(60, 50), TTint::Blue));
  EXPECT_EQ(OnScreen(30, 50), kWhite);
  // Another graphic from the handler: the decoding stops, and the new graphic is shown.
  TObjectPtr<TBitmap> Green(TBitmap::Create());
  Green->SetSize(80, 80);
  Green->Canvas()->Brush()->SetColor(clLime);
  Green->Canvas()->FillRect(Rect(0, 0, 80, 80));
  TAtEnding Replace{[&] { Image->Picture()->SetGraphic(Green.get()); }};
  Image->OnProgress = MakeEvent<&TAtEnding::Hit>(&Replace);
  Image->JPEGProperties()->SetSmoothing(false);  // decoded again at the next paint
  PumpFor(100);
  EXPECT_EQ(Replace.Endings, 1);
  EXPECT_TRUE(Tinted(OnScreen(50, 50), TTint::Green));
  EXPECT_FALSE(GetUpdateRect(Form->Handle(), nullptr, FALSE));
}

// ---- AutoSize after a handler's changes -------------------------------------------------------

namespace {

// A handler in OnProgress of an AutoSize control showing the 64 x 48 quadrant JPEG.
struct TFollowCase {
  enum TKind {
    // At the end of each of the first N decodings, then never again:
    kScale,         // a new scale (kScales in turn)
    kJpeg,          // another JPEG (48 x 32 and 64 x 48 in turn): the decoding stops
    kJpegAndScale,  // another JPEG and a new scale in turn
    kOtherClass,    // another JPEG, the N-th time a 40 x 30 bitmap
    kSteps,         // at the end of every decoding, the scale of a cycle of period N
    kThrows,        // at the first report of Stage: a new scale (refused while rows are written), then Exception
    kDropsGraphic   // drops the graphic at the end of the decoding; the next picture's handler changes once
  };
  TKind Kind;
  int N = 0;
  TProgressStage Stage = psEnding;
  int Exception = 0;  // EAbort, EJPEG, std::runtime_error
};

const TJPEGScale kScales[] = {jsHalf, jsQuarter, jsEighth, jsHalf, jsFullSize, jsQuarter, jsHalf, jsEighth};
const TJPEGScale kCycle[] = {jsHalf, jsQuarter, jsFullSize, jsEighth};

struct TFollowHandler {
  const TFollowCase& Case;
  TlxProportionalImage* Image;
  int Decodings = 0;  // since the last reset
  int All = 0;        // since the handler was set
  bool Acted = false;
  // The changes made, and the picture the options give after them (its source's size, its scale).
  int Changes = 0;
  int Scales = 0;
  int Pictures = 0;
  int Scale = jsFullSize;
  int SourceW = 64, SourceH = 48;
  TObjectPtr<TJPEGImage> Jpegs[2]{TObjectPtr<TJPEGImage>(QuadrantJpeg(false, 48, 32)),
                                  TObjectPtr<TJPEGImage>(QuadrantJpeg(false))};
  TObjectPtr<TBitmap> Bitmap{TwoColours(40, 30)};

  void Change() {
    const int I = ++Changes;
    const bool NewScale = Case.Kind == TFollowCase::kScale || (Case.Kind == TFollowCase::kJpegAndScale && I % 2 == 0);
    if (NewScale) {
      Scale = kScales[Scales++];
      Image->JPEGProperties()->SetScale(static_cast<TJPEGScale>(Scale));
    } else if (Case.Kind == TFollowCase::kOtherClass && I == Case.N) {
      SourceW = 40;
      SourceH = 30;
      Image->Picture()->SetGraphic(Bitmap.get());
    } else {
      TJPEGImage* J = Jpegs[Pictures++ % 2].get();
      SourceW = J->Width();
      SourceH = J->Height();
      Image->Picture()->SetGraphic(J);
    }
  }

  void Hit(TObject*, TProgressStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    if (Stage == psStarting) {
      ++Decodings;
      ++All;
    }
    TlxJPEGProperties* P = Image->JPEGProperties();
    switch (Case.Kind) {
      case TFollowCase::kScale:
      case TFollowCase::kJpeg:
      case TFollowCase::kJpegAndScale:
      case TFollowCase::kOtherClass:
        if (Stage == psEnding && Changes < Case.N) Change();
        break;
      case TFollowCase::kSteps:
        if (Stage == psEnding) P->SetScale(kCycle[(All - 1) % Case.N]);
        break;
      case TFollowCase::kThrows:
        if (Stage != Case.Stage || std::exchange(Acted, true)) break;
        try {
          P->SetScale(jsHalf);
        } catch (const EJPEG&) {
        }
        if (Case.Exception == 0) throw EAbort("stop");
        if (Case.Exception == 1) throw EJPEG("stop");
        throw std::runtime_error("stop");
      case TFollowCase::kDropsGraphic:
        if (Stage != psEnding) break;
        if (!std::exchange(Acted, true)) Image->Picture()->SetGraphic(nullptr);
        else if (All == 2) P->SetScale(jsHalf);
        break;
    }
  }
};

std::vector<TFollowCase> FollowCases() {
  std::vector<TFollowCase> Cases;
  for (auto Kind : {TFollowCase::kScale, TFollowCase::kJpeg, TFollowCase::kJpegAndScale, TFollowCase::kOtherClass})
    for (int N = 1; N <= 8; ++N) Cases.push_back({Kind, N});
  for (int N : {1, 2, 3, 4}) Cases.push_back({TFollowCase::kSteps, N});
  for (TProgressStage Stage : {psStarting, psRunning, psEnding})
    for (int E : {0, 1, 2}) Cases.push_back({TFollowCase::kThrows, 0, Stage, E});
  Cases.push_back({TFollowCase::kDropsGraphic});
  return Cases;
}

std::string NameOf(const TFollowCase& C) {
  const char* Stages[] = {"Starting", "Running", "Ending"};
  const char* Exceptions[] = {"EAbort", "EJPEG", "RuntimeError"};
  const std::string Times = std::to_string(C.N) + "Times";
  switch (C.Kind) {
    case TFollowCase::kScale: return "NewScale" + Times;
    case TFollowCase::kJpeg: return "NewJpeg" + Times;
    case TFollowCase::kJpegAndScale: return "NewJpegAndNewScale" + Times;
    case TFollowCase::kOtherClass: return "NewJpegsThenABitmap" + Times;
    case TFollowCase::kSteps: return "StepsWithPeriod" + std::to_string(C.N);
    case TFollowCase::kThrows:
      return std::string("Throws") + Exceptions[C.Exception] + "At" + Stages[static_cast<int>(C.Stage)];
    case TFollowCase::kDropsGraphic: return "DropsTheGraphicThenANewPictureChangesOnce";
  }
  return "";
}

void PrintTo(const TFollowCase& C, std::ostream* Out) { *Out << NameOf(C); }

}  // namespace

class PropImageFollowTest : public PropImageTest, public ::testing::WithParamInterface<TFollowCase> {
protected:
  // Painting has ended, the control has the size of the picture it shows, and that picture is
  // drawn over the whole control (red left, blue right); Scale >= 0: the picture the options give
  // (from a source of SourceW x SourceH).
  void ExpectFollowed(int Scale, bool Drawn, int SourceW = 64, int SourceH = 48) {
    EXPECT_FALSE(GetUpdateRect(Form->Handle(), nullptr, FALSE)) << "painting ended";
    const int W = Image->Width(), H = Image->Height();
    EXPECT_EQ(W, Image->Picture()->Width());
    EXPECT_EQ(H, Image->Picture()->Height());
    if (Scale >= 0) {
      EXPECT_EQ(Image->JPEGProperties()->Scale(), Scale);
      EXPECT_EQ(W, SourceW >> Scale);
      EXPECT_EQ(H, SourceH >> Scale);
    }
    if (Drawn && W > 2 && H > 0) {
      EXPECT_TRUE(Tinted(OnScreen(1, H / 2), TTint::Red)) << W << " x " << H;
      EXPECT_TRUE(Tinted(OnScreen(W - 2, H / 2), TTint::Blue)) << W << " x " << H;
    }
  }
};

TEST_P(PropImageFollowTest, WhenThePaintsEndTheControlHasTheSizeOfThePictureItShows) {
  const TFollowCase& C = GetParam();
  TExceptionCollector Reports;
  Image->SetAutoSize(true);
  Image->JPEGProperties()->SetProgressiveDisplay(C.Kind == TFollowCase::kThrows);
  Form->Show();
  PumpFor(50);
  TFollowHandler Handler{C, Image};
  const long Gdi = graphics_detail::LiveGdiObjects();
  Image->OnProgress = MakeEvent<&TFollowHandler::Hit>(&Handler);
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(C.Kind == TFollowCase::kThrows));
  Image->Picture()->SetGraphic(J.get());
  PumpFor(150);
  EXPECT_LE(Handler.Decodings, kMostDecodings);

  // What the options give once the handler stops changing them (-1: it never stops).
  int Scale = -1;
  bool Drawn = true;
  switch (C.Kind) {
    case TFollowCase::kScale:
    case TFollowCase::kJpeg:
    case TFollowCase::kJpegAndScale:
    case TFollowCase::kOtherClass:
      EXPECT_EQ(Handler.Changes, C.N);
      Scale = Handler.Scale;
      break;
    case TFollowCase::kSteps: break;
    case TFollowCase::kThrows:
      // A new scale is refused while the rows are written: that decoding was only cancelled.
      Scale = C.Stage == psRunning ? jsFullSize : jsHalf;
      Drawn = C.Stage != psRunning;
      break;
    case TFollowCase::kDropsGraphic:
      EXPECT_FALSE(GetUpdateRect(Form->Handle(), nullptr, FALSE)) << "painting ended";
      EXPECT_FALSE(Image->Picture()->HasGraphic());
      Image->Picture()->SetGraphic(J.get());
      Handler.Decodings = 0;
      PumpFor(150);
      EXPECT_EQ(Handler.Decodings, 2) << "the new picture, then its new scale";
      Scale = jsHalf;
      break;
  }
  ExpectFollowed(Scale, Drawn, Handler.SourceW, Handler.SourceH);
  if (C.Kind == TFollowCase::kThrows) {
    EXPECT_EQ(Reports.Reports.size(), C.Exception == 0 ? 0u : 1u) << "an exception is no change: no paint again";
  }

  // A later paint keeps it so (and shows the picture a cancelled decoding left out).
  Handler.Decodings = 0;
  Image->Invalidate();
  PumpFor(150);
  EXPECT_LE(Handler.Decodings, kMostDecodings);
  if (Scale >= 0 && Drawn) {
    EXPECT_EQ(Handler.Decodings, 0);
  }
  ExpectFollowed(Scale, true, Handler.SourceW, Handler.SourceH);

  Image->OnProgress = {};
  Image->Picture()->SetGraphic(nullptr);
  PumpFor(20);
  EXPECT_EQ(graphics_detail::LiveGdiObjects(), Gdi);
}

INSTANTIATE_TEST_SUITE_P(Handlers, PropImageFollowTest, ::testing::ValuesIn(FollowCases()),
                         [](const auto& Info) { return NameOf(Info.param); });

// ---- A handler that frees its own control -----------------------------------------------------

namespace {

struct TFreeCase {
  enum TWhere {
    kOnProgress,             // at Stage
    kOnResizeAfterAPaint,    // AutoSize after a paint whose handler gave a new scale
    kOnResizeInAPassShown,   // the same, in the paint of a pass of a decoding asked for by code
    kOnResizeAtANewPicture   // AutoSize at a new picture set from outside
  };
  TWhere Where;
  TProgressStage Stage = psEnding;
  bool Throws = false;  // after freeing it
};

struct TFreeingHandler {
  const TFreeCase& Case;
  TlxProportionalImage*& Image;  // nil once freed
  void Progress(TObject*, TProgressStage Stage, uint8_t, bool, const TRect&, const std::string&) {
    if (Case.Where == TFreeCase::kOnProgress && Stage == Case.Stage) Free();
    else if (Case.Where != TFreeCase::kOnProgress && Stage == psEnding) Image->JPEGProperties()->SetScale(jsHalf);
  }
  void Resize(TObject*) { Free(); }
  void Free() {
    std::exchange(Image, nullptr)->Free();
    if (Case.Throws) throw std::runtime_error("after freeing the control");
  }
};

std::string NameOf(const TFreeCase& C) {
  const char* Stages[] = {"Starting", "Running", "Ending"};
  switch (C.Where) {
    case TFreeCase::kOnProgress:
      return std::string("FromOnProgressAt") + Stages[static_cast<int>(C.Stage)] + (C.Throws ? "ThenThrows" : "");
    case TFreeCase::kOnResizeAfterAPaint: return "FromOnResizeAfterAPaint";
    case TFreeCase::kOnResizeInAPassShown: return "FromOnResizeInAPassShownOutsideAPaint";
    case TFreeCase::kOnResizeAtANewPicture: return "FromOnResizeAtANewPicture";
  }
  return "";
}

void PrintTo(const TFreeCase& C, std::ostream* Out) { *Out << NameOf(C); }

std::vector<TFreeCase> FreeCases() {
  std::vector<TFreeCase> Cases;
  for (TProgressStage Stage : {psStarting, psRunning, psEnding})
    for (bool Throws : {false, true}) Cases.push_back({TFreeCase::kOnProgress, Stage, Throws});
  for (auto Where :
       {TFreeCase::kOnResizeAfterAPaint, TFreeCase::kOnResizeInAPassShown, TFreeCase::kOnResizeAtANewPicture})
    Cases.push_back({Where});
  return Cases;
}

}  // namespace

// Every object of the form is made in the guard heap: a touch of a freed one ends the program.
class PropImageFreedTest : public PropImageTest {
protected:
  void SetUp() override {
    FormlessGdi = graphics_detail::LiveGdiObjects();
    PropImageTest::SetUp();
    Sibling = TlxProportionalImage::Create(Form);  // painted after the image
    Sibling->SetParent(Form);
    Sibling->SetBounds(140, 20, 40, 40);
    TObjectPtr<TBitmap> Picture(TwoColours(40, 40));
    Sibling->Picture()->SetGraphic(Picture.get());
    // The image shows a progressive JPEG pass by pass.
    Image->SetIncrementalDisplay(true);
    Image->JPEGProperties()->SetProgressiveDisplay(true);
    Form->Show();
    PumpFor(50);
  }

  testsupport::TGuardHeapScope Heap;  // made before SetUp
  TlxProportionalImage* Sibling = nullptr;
  long FormlessGdi = 0;
};

class PropImageFreeingHandlerTest : public PropImageFreedTest, public ::testing::WithParamInterface<TFreeCase> {};

TEST_P(PropImageFreeingHandlerTest, NothingOfTheControlIsTouchedAgainAndTheFormPaintsOn) {
  const TFreeCase& C = GetParam();
  const long Gdi = graphics_detail::LiveGdiObjects();
  TExceptionCollector Reports;
  TFreeingHandler Handler{C, Image};
  Image->OnProgress = MakeEvent<&TFreeingHandler::Progress>(&Handler);
  Image->SetAutoSize(C.Where != TFreeCase::kOnProgress);
  if (C.Where == TFreeCase::kOnResizeAtANewPicture) Image->OnResize = MakeEvent<&TFreeingHandler::Resize>(&Handler);
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(true));
  Image->Picture()->SetGraphic(J.get());
  if (C.Where == TFreeCase::kOnResizeAfterAPaint || C.Where == TFreeCase::kOnResizeInAPassShown)
    Image->OnResize = MakeEvent<&TFreeingHandler::Resize>(&Handler);
  if (C.Where == TFreeCase::kOnResizeInAPassShown) {
    // Decoded again for the new scale: the first pass shown resizes the control.
    EXPECT_THROW(dynamic_cast<TJPEGImage*>(Image->Picture()->Graphic())->DIBNeeded(), EAbort);
  }

  // One paint of the whole form, the image's first: its handler frees it, and the sibling is
  // painted all the same.
  InvalidateRect(Form->Handle(), nullptr, TRUE);
  UpdateWindow(Form->Handle());
  PumpFor(50);
  ASSERT_EQ(Image, nullptr);
  EXPECT_EQ(Form->ControlCount(), 1);
  EXPECT_TRUE(Tinted(OnScreen(5, 20, Sibling), TTint::Red));
  EXPECT_TRUE(Tinted(OnScreen(35, 20, Sibling), TTint::Blue));
  EXPECT_FALSE(GetUpdateRect(Form->Handle(), nullptr, FALSE));
  EXPECT_EQ(Reports.Reports.size(), C.Throws ? 1u : 0u) << "the handler's exception only; the decoding's is silent";
  EXPECT_EQ(graphics_detail::LiveGdiObjects(), Gdi);
}

INSTANTIATE_TEST_SUITE_P(Handlers, PropImageFreeingHandlerTest, ::testing::ValuesIn(FreeCases()),
                         [](const auto& Info) { return NameOf(Info.param); });

TEST_F(PropImageFreedTest, AFormReleasedFromOnProgressGoesOnceMessagesAreProcessed) {
  TAtEnding Release{[&] { GetParentForm(Image)->Release(); }};
  Image->OnProgress = MakeEvent<&TAtEnding::Hit>(&Release);
  TObjectPtr<TJPEGImage> J(QuadrantJpeg(true));
  Image->Picture()->SetGraphic(J.get());
  const HWND Wnd = Form->Handle();
  const int Forms = Screen->FormCount();
  UpdateWindow(Wnd);
  PumpFor(50);
  EXPECT_EQ(Release.Endings, 1);
  EXPECT_FALSE(IsWindow(Wnd));
  EXPECT_EQ(Screen->FormCount(), Forms - 1);
  EXPECT_EQ(graphics_detail::LiveGdiObjects(), FormlessGdi);
  Form = nullptr;  // freed
}

// Run by the test below in a process of its own: it faults.
TEST(GuardHeap, DISABLED_TouchesAFreedBlock) {
  testsupport::TGuardHeapScope Heap;
  volatile int* volatile Block = new int(1);
  delete Block;
  *Block = 2;
}

TEST(GuardHeap, ATouchOfAFreedBlockEndsTheProgramAtOnce) {
  const TProgramRun Run = RunOwnTest("GuardHeap.DISABLED_TouchesAFreedBlock");
  EXPECT_EQ(Run.ExitCode, testsupport::kGuardHeapFaultCode) << Run.Text();
  EXPECT_NE(Run.Text().find("a freed block was touched"), std::string::npos) << Run.Text();
}
