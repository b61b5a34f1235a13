// The control family and forms through the headless driver: windowless routing and capture,
// enter/leave, double clicks, painting on the parent's canvas, alignment, focus and keys, modal
// forms, application events and the error box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/TestDriver.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"

namespace {

// Log writes nothing while this is null, which is the case before SetUp and after TearDown, so
// controls that outlive a test cannot write into a vector that is gone.
std::vector<std::string>* gLog = nullptr;
void Log(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

// A windowless control that logs its mouse traffic and paints a solid colour (plus a stray
// rectangle far outside its bounds, which must be clipped away).
class TBox : public TGraphicControl {
 public:
  // The name becomes the prefix of every log line, so one log can hold the traffic of several
  // controls in the order it arrived.
  TBox(TComponent* Owner, std::string Name, TColor Fill)
      : TGraphicControl(Owner), FTag(std::move(Name)), FFill(Fill) {}
  std::string FTag;
  TColor FFill;
  int Paints = 0;

 protected:
  // Paints counts each call, so tests can tell how many paints a batch of invalidations caused.
  // The second fill spans (-50,-50) to row 0, entirely above the control, so with clipping none of
  // it reaches the parent's canvas; the pixel check in the painting test relies on this.
  void Paint() override {
    ++Paints;
    Canvas()->FillSolidRect(TRect(0, 0, Width(), Height()), FFill);
    Canvas()->FillSolidRect(TRect(-50, -50, 500, 0), clLime);  // outside: clipped
  }
  // Each mouse override logs first and then calls the inherited method, so the base behaviour
  // (click detection, OnClick) still runs. The expected logs show that Click is logged before
  // MouseUp for the same release.
  void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
    // The second press of a double click carries ssDouble, and the " dbl" suffix is how the tests
    // see it.
    Log(FTag + ".down " + std::to_string(X) + "," + std::to_string(Y) +
        (S.Contains(ssDouble) ? " dbl" : ""));
    TGraphicControl::MouseDown(B, S, X, Y);
  }
  void MouseMove(TShiftState S, int X, int Y) override {
    Log(FTag + ".move " + std::to_string(X) + "," + std::to_string(Y));
    TGraphicControl::MouseMove(S, X, Y);
  }
  void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override {
    Log(FTag + ".up " + std::to_string(X) + "," + std::to_string(Y));
    TGraphicControl::MouseUp(B, S, X, Y);
  }
  void Click() override {
    Log(FTag + ".click");
    TGraphicControl::Click();
  }
  void DblClick() override {
    Log(FTag + ".dblclick");
    TGraphicControl::DblClick();
  }
  // Enter and leave arrive as CM_MOUSEENTER and CM_MOUSELEAVE messages rather than virtual
  // methods, so they are caught here and then passed on unchanged.
  void Dispatch(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER) Log(FTag + ".enter");
    if (M.Msg == CM_MOUSELEAVE) Log(FTag + ".leave");
    TGraphicControl::Dispatch(M);
  }
};

// A windowed control that counts paints and logs keys and focus.
class TPanelX : public TCustomControl {
 public:
  // SetTabStop makes each panel a focus candidate, which the focus and Tab tests depend on.
  TPanelX(TComponent* Owner, std::string Name, TColor Fill)
      : TCustomControl(Owner), FTag(std::move(Name)) {
    SetColor(Fill);
    SetTabStop(true);
  }
  std::string FTag;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    // ColorToRGB resolves a system colour to a plain RGB before filling, so a system colour in
    // Color() still paints a real colour.
    Canvas()->FillSolidRect(ClientRect(), ColorToRGB(Color()));
  }
  // Key is logged before the inherited call. Because it is passed by reference, the framework can
  // zero it before it gets here, and then no log line appears.
  void KeyDown(WORD& Key, TShiftState S) override {
    Log(FTag + ".keydown " + std::to_string(Key));
    TCustomControl::KeyDown(Key, S);
  }
  // The character is logged as its code point in decimal, so a CJK character such as 0x9014
  // appears as 36884.
  void KeyPress(char32_t& Key) override {
    Log(FTag + ".keypress " + std::to_string(static_cast<int>(Key)));
    TCustomControl::KeyPress(Key);
  }
  void Dispatch(TMessage& M) override {
    if (M.Msg == CM_MOUSEENTER) Log(FTag + ".enter");
    if (M.Msg == CM_MOUSELEAVE) Log(FTag + ".leave");
    TCustomControl::Dispatch(M);
  }
  // DoEnter and DoExit are logged as focus and blur, so the Tab test can look for both halves of a
  // focus move.
  void DoEnter() override {
    Log(FTag + ".focus");
    TCustomControl::DoEnter();
  }
  void DoExit() override {
    Log(FTag + ".blur");
    TCustomControl::DoExit();
  }
};

// Each test gets a fresh driver, log and borderless form at screen (100,100), 300x200. Because the
// form has no frame, its client origin is the screen point (100,100), which is why tests write
// screen points as 100 + x.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog = &log;
    // Application is shared by all tests, so its terminated state is reset to give every test the
    // same starting point.
    Application->ResetTerminated();
    form = new TForm(nullptr);
    // AfterConstruction is called by hand after new, as each form in these tests needs.
    form->AfterConstruction();
    form->SetBorderStyle(bsNone);
    form->SetBounds(100, 100, 300, 200);
  }
  // The form owns every control the test created with it as Owner, so freeing it frees them too.
  // gLog is cleared only afterwards, so traffic during destruction still lands in the fixture's
  // vector.
  void TearDown() override {
    if (form) form->Free();
    gLog = nullptr;
  }
  // The vector is swapped out, so each call returns only what was logged since the previous Take
  // and leaves the log empty.
  std::vector<std::string> Take() {
    std::vector<std::string> r;
    r.swap(log);
    return r;
  }
  TLtTestDriver drv;
  std::vector<std::string> log;
  TForm* form = nullptr;
};

TEST_F(FormsTest, WindowlessControlGetsMouseInItsOwnCoordinatesAndCapturesIt) {
  auto* a = new TBox(form, "a", clRed);
  a->SetBounds(10, 10, 50, 40);
  a->SetParent(form);
  form->Show();
  // Screen (115,112) is client (15,12) of the form and (5,2) in the coordinates of box a, which
  // starts at (10,10).
  drv.MoveTo(100 + 15, 100 + 12);
  drv.Press();
  // While the button is held, a keeps the capture. The pointer leaving is still reported, but
  // moves keep going to a in its own coordinates: (300-100-10, 250-100-10) = (190,140).
  drv.MoveTo(100 + 200, 100 + 150);  // outside, but captured
  drv.Release();
  auto got = Take();
  EXPECT_EQ(got, (std::vector<std::string>{"a.enter", "a.move 5,2", "a.down 5,2", "a.leave",
                                           "a.move 190,140", "a.up 190,140"}))
      << "no click: the button came up outside";
  // Screen (120,120) is box-local (10,10). Coming back over a logs a fresh enter, and a press and
  // release in place gives the click.
  drv.MoveTo(100 + 20, 100 + 20);
  drv.Click();
  got = Take();
  EXPECT_EQ(got, (std::vector<std::string>{"a.enter", "a.move 10,10", "a.down 10,10", "a.click",
                                           "a.up 10,10"}));
}

TEST_F(FormsTest, EnterAndLeaveFollowThePointerAcrossBothKindsOfControl) {
  auto* box = new TBox(form, "box", clRed);
  box->SetBounds(10, 10, 50, 50);
  box->SetParent(form);
  auto* pan = new TPanelX(form, "pan", clBlue);
  pan->SetBounds(100, 10, 50, 50);
  pan->SetParent(form);
  form->Show();
  // The steps cover every transition: form to windowless box, box to windowed panel, panel to
  // desktop and back, and finally out of every window.
  drv.MoveTo(100 + 5, 100 + 5);     // the form itself
  drv.MoveTo(100 + 20, 100 + 20);   // box
  drv.MoveTo(100 + 25, 100 + 25);   // still box
  drv.MoveTo(100 + 120, 100 + 20);  // panel
  drv.MoveTo(900, 900);             // desktop
  drv.MoveTo(100 + 120, 100 + 20);  // panel again
  drv.LeaveWindows();               // pointer left the application's windows
  std::vector<std::string> got;
  // Only enter and leave lines are kept, so the move traffic does not enter the comparison.
  for (const auto& s : Take())
    if (s.find(".enter") != std::string::npos || s.find(".leave") != std::string::npos)
      got.push_back(s);
  EXPECT_EQ(got, (std::vector<std::string>{"box.enter", "box.leave", "pan.enter", "pan.leave",
                                           "pan.enter", "pan.leave"}));
}

TEST_F(FormsTest, DoubleClickNeedsTheControlStyle) {
  auto* a = new TBox(form, "a", clRed);
  a->SetBounds(0, 0, 50, 50);
  a->SetParent(form);
  auto* b = new TBox(form, "b", clBlue);
  b->SetBounds(60, 0, 50, 50);
  // Removing csDoubleClicks from b should turn its double clicks into two plain clicks.
  b->SetControlStyle(b->ControlStyle() - csDoubleClicks);
  b->SetParent(form);
  form->Show();
  // Client (10,10) lies on a, which spans 0..50.
  drv.DoubleClick(100 + 10, 100 + 10);
  // Time moves on 1000 ms, so the second double click cannot join the first one into a longer
  // sequence.
  drv.Advance(1000);
  drv.DoubleClick(100 + 70, 100 + 10);
  std::vector<std::string> got;
  for (const auto& s : Take())
    if (s.find("down") != std::string::npos || s.find("click") != std::string::npos)
      got.push_back(s);
  // a sees down, click, dblclick, then a second down flagged dbl. b, without the style, sees two
  // plain down/click pairs. b's local x is 170-100-60 = 10.
  EXPECT_EQ(got,
            (std::vector<std::string>{"a.down 10,10", "a.click", "a.dblclick", "a.down 10,10 dbl",
                                      "b.down 10,10", "b.click", "b.down 10,10", "b.click"}));
}

TEST_F(FormsTest, WindowlessPaintingIsClippedToTheControlAndOpaqueControlsAreNotErased) {
  auto* a = new TBox(form, "a", clRed);
  a->SetBounds(10, 20, 30, 30);
  a->SetParent(form);
  form->SetColor(clWhite);
  form->Show();
  HWND h = form->Handle();
  // Client (15,25) lies inside a, which covers x 10..40 and y 20..50. (15,15) is above it, where
  // only the stray lime fill could land, and (45,25) is to its right.
  EXPECT_EQ(drv.ClientPixel(h, 15, 25), clRed);
  EXPECT_EQ(drv.ClientPixel(h, 15, 15), clWhite) << "the stray fill above the control is clipped";
  EXPECT_EQ(drv.ClientPixel(h, 45, 25), clWhite);
  int before = a->Paints;
  a->Invalidate();
  a->Invalidate();
  a->Invalidate();
  drv.Pump();
  // Three invalidations before one pump are merged into a single paint.
  EXPECT_EQ(a->Paints, before + 1) << "three invalidations, one paint";
  a->FFill = clBlue;
  // Repaint paints synchronously, so reading the window's pixel store directly shows blue without
  // a pump.
  a->Repaint();  // at once, no pumping
  EXPECT_EQ(LtWindowPixels(h)->GetPixel(15, 25), clBlue);
}

TEST_F(FormsTest, CustomControlPaintsOncePerBatchAndDoubleBufferingGivesTheSamePixels) {
  auto* p = new TPanelX(form, "p", clNavy);
  p->SetBounds(50, 50, 80, 60);
  p->SetParent(form);
  auto* q = new TPanelX(form, "q", clOlive);
  q->SetBounds(150, 50, 80, 60);
  q->SetDoubleBuffered(true);
  q->SetParent(form);
  form->Show();
  drv.Pump();
  // Client (60,60) lies inside p (50..130), and (160,60) lies inside q (150..230). The
  // double-buffered panel must put its colour on screen exactly as the unbuffered one does.
  EXPECT_EQ(drv.ClientPixel(form->Handle(), 60, 60), clNavy);
  EXPECT_EQ(drv.ClientPixel(form->Handle(), 160, 60), clOlive);
  int before = p->Paints;
  for (int i = 0; i < 3; ++i) p->Invalidate();
  drv.Pump();
  EXPECT_EQ(p->Paints, before + 1);
}

// Paints every pixel from its client position and a variant, so that a pixel at the wrong place
// or from the wrong paint shows.
class TPatternControl : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Every pixel gets a colour built from its position and the variant. For this 100x80 control the
  // channels stay below 256 (for example At(30,10,1) = RGB(60,20,60)), so a pixel copied to the
  // wrong place or taken from the wrong paint shows as a mismatch.
  static TColor At(int X, int Y, int Variant) { return RGB(X * 2, Y * 2, Variant * 60); }
  int Variant = 0;
  // The clip rectangle of every paint is recorded, so a test can check what area a partial repaint
  // was given.
  std::vector<TRect> PaintClips;

 protected:
  void Paint() override {
    PaintClips.push_back(Canvas()->ClipRect());
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) Canvas()->SetPixels(x, y, At(x, y, Variant));
  }
};

TEST_F(FormsTest, DoubleBufferedPartialRepaintLandsInPlaceAndLeavesTheRestAlone) {
  auto* c = new TPatternControl(form);
  c->SetBounds(20, 30, 100, 80);
  c->SetDoubleBuffered(true);
  c->SetParent(form);
  form->Show();
  drv.Pump();
  HWND h = c->Handle();
  c->Variant = 1;
  c->PaintClips.clear();
  // part is given in the control's own client coordinates, not the form's.
  const TRect part = Rect(30, 10, 70, 25);
  // FALSE asks for no background erase; only the paint may touch the pixels.
  InvalidateRect(h, &part, FALSE);
  drv.Pump();
  ASSERT_EQ(c->PaintClips.size(), 1u);
  EXPECT_EQ(c->PaintClips[0], part) << "the paint sees only the invalidated part";
  // Pixels inside part must show the new variant 1, and every pixel outside must still hold the
  // variant 0 from the first paint, checked one by one.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) {
      const int variant = part.Contains(Point(x, y)) ? 1 : 0;
      ASSERT_EQ(drv.ClientPixel(h, x, y), TPatternControl::At(x, y, variant)) << x << "," << y;
    }
}

TEST_F(FormsTest, AlignFollowsTheClassicOrderAndAnchorsFollowTheParent) {
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 300, 200);
  auto mk = [&](const char* n, TAlign al, int l, int t, int w, int h) {
    auto* c = new TBox(form, n, clGray);
    c->SetBounds(l, t, w, h);
    c->SetAlign(al);
    c->SetParent(form);
    return c;
  };
  // Alignment is held off while all six controls are added, so it runs once at EnableAlign with
  // every control in place.
  form->DisableAlign();
  // top2 is created first but sits lower (Top 50 against 10). The expected bounds show alTop
  // ordering by current Top, not by creation: top1 takes rows 0..30 and top2 rows 30..50. bottom
  // takes 185..200, left and right share rows 50..185 with right at 300-25 = 275, and client gets
  // the rest.
  auto* top2 = mk("top2", alTop, 0, 50, 10, 20);
  auto* top1 = mk("top1", alTop, 0, 10, 10, 30);
  auto* bottom = mk("bottom", alBottom, 0, 0, 10, 15);
  auto* left = mk("left", alLeft, 0, 0, 40, 10);
  auto* right = mk("right", alRight, 0, 0, 25, 10);
  auto* client = mk("client", alClient, 0, 0, 10, 10);
  form->EnableAlign();
  EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, 300, 30));
  EXPECT_EQ(top2->BoundsRect(), Bounds(0, 30, 300, 20));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 185, 300, 15));
  EXPECT_EQ(left->BoundsRect(), Bounds(0, 50, 40, 135));
  EXPECT_EQ(right->BoundsRect(), Bounds(275, 50, 25, 135));
  EXPECT_EQ(client->BoundsRect(), TRect(40, 50, 275, 185));
  auto* anchored = new TBox(form, "anch", clGray);
  anchored->SetBounds(200, 100, 50, 20);
  anchored->SetParent(form);
  // Anchored right and bottom, the box keeps its gaps of 50 to the right edge and 80 to the
  // bottom. At 400x260 that gives left 400-50-50 = 300 and top 260-80-20 = 160.
  anchored->SetAnchors({akRight, akBottom});
  auto* stretched = new TBox(form, "str", clGray);
  stretched->SetBounds(10, 10, 100, 20);
  stretched->SetParent(form);
  // Anchored left and right, the box keeps both edge gaps, so its width grows with the form by
  // 100, to 200.
  stretched->SetAnchors({akLeft, akTop, akRight});
  form->Show();
  form->SetBounds(0, 0, 400, 260);
  EXPECT_EQ(anchored->BoundsRect(), Bounds(300, 160, 50, 20));
  EXPECT_EQ(stretched->BoundsRect(), Bounds(10, 10, 200, 20));
  EXPECT_EQ(client->BoundsRect(), TRect(40, 50, 375, 245));
  // constraints win over alignment and the room is taken back
  left->Constraints()->SetMaxWidth(30);
  EXPECT_EQ(left->Width(), 30);
  form->Realign();
  EXPECT_EQ(client->Left(), 30);
}

TEST_F(FormsTest, FocusKeysKeyPreviewAndDialogKeys) {
  auto* p = new TPanelX(form, "p", clNavy);
  p->SetBounds(10, 10, 50, 50);
  p->SetParent(form);
  auto* q = new TPanelX(form, "q", clOlive);
  q->SetBounds(100, 10, 50, 50);
  q->SetParent(form);
  form->Show();
  EXPECT_EQ(form->ActiveControl(), p) << "the first tab stop gets the focus";
  EXPECT_TRUE(p->Focused());
  Take();
  // Key delivers a keydown ('X' is 88), while Type delivers only a keypress carrying the
  // character's code point.
  drv.Key('X');
  drv.Type("途");
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"p.keydown 88", "p.keypress " + std::to_string(0x9014)}));
  // key preview: the form sees keys first and may eat them
  form->SetKeyPreview(true);
  // With key preview on, the form's handler runs first. Zeroing Key for 'Z' (90) keeps it from p,
  // while 'Y' (89) reaches both.
  form->OnKeyDown = [](TObject*, WORD& Key, TShiftState) {
    Log("form.keydown " + std::to_string(Key));
    if (Key == 'Z') Key = 0;
  };
  drv.Key('Z');
  drv.Key('Y');
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"form.keydown 90", "form.keydown 89", "p.keydown 89"}));
  // Tab is a dialog key: the form moves the focus
  drv.Key(VK_TAB);
  EXPECT_TRUE(q->Focused());
  auto got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "p.blur"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "q.focus"), got.end());
  drv.Key(VK_TAB, {VK_SHIFT});
  EXPECT_TRUE(p->Focused());
  // a click on a control does not move the focus by itself, SetFocus does
  q->SetFocus();
  EXPECT_TRUE(q->Focused());
  EXPECT_EQ(Screen->ActiveControl(), q);
  EXPECT_EQ(Screen->ActiveForm(), form);
}

TEST_F(FormsTest, ModalFormReturnsTheResultSetByItsButton) {
  form->Show();
  auto* dlg = new TForm(nullptr);
  dlg->AfterConstruction();
  dlg->SetBorderStyle(bsDialog);
  dlg->SetBounds(0, 0, 200, 100);
  dlg->SetPosition(poScreenCenter);
  auto* ok = new TBox(dlg, "ok", clGreen);
  ok->SetBounds(10, 10, 60, 25);
  ok->SetParent(dlg);
  // Setting the modal result from the click is what ends ShowModal with mrOk.
  ok->OnClick = [dlg](TObject*) { dlg->SetModalResult(mrOk); };
  bool formDisabledDuringModal = false;
  // The callbacks run while the modal loop waits. The first records that the owner form is
  // disabled and clicks it, which should only beep; the second clicks ok.
  drv.WhenWaiting([&] {
    formDisabledDuringModal = !IsWindowEnabled(form->Handle());
    // a click on the disabled owner form does nothing but beep
    drv.Click(100 + 5, 100 + 5);
  });
  drv.WhenWaiting([&] {
    // ok's client point (5,5) is converted to screen coordinates because the driver clicks in
    // screen space.
    TPoint p = ok->ClientToScreen(Point(5, 5));
    drv.Click(p.X, p.Y);
  });
  TModalResult r = dlg->ShowModal();
  EXPECT_EQ(r, mrOk);
  EXPECT_TRUE(formDisabledDuringModal);
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  EXPECT_FALSE(dlg->Visible());
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  TRect wr;
  GetWindowRect(dlg->Handle(), &wr);
  // (1280-200)/2 = 540, the left edge of a 200-wide dialog centred on the driver's 1280-pixel-wide
  // screen.
  EXPECT_EQ(wr.Left, (1280 - 200) / 2) << "centred on the screen";
  EXPECT_FALSE(drv.Backend().Beeps().empty());
  // Close on a modal form cancels it; Esc through a handler the same way
  drv.WhenWaiting([&] { dlg->Close(); });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  dlg->Free();
}

// A dialog opened from a stay-on-top window opens above it, and leaves the stay-on-top band
// when it closes.
TEST_F(FormsTest, ModalFormOpensAboveAStayOnTopWindow) {
  form->SetFormStyle(fsStayOnTop);
  form->Show();
  auto* dlg = new TForm(nullptr);
  dlg->AfterConstruction();
  dlg->SetBorderStyle(bsDialog);
  dlg->SetBounds(120, 120, 200, 100);  // over the form
  HWND under = nullptr;
  bool topmost = false;
  drv.WhenWaiting([&] {
    // Screen (150,150) lies inside both the form (100..400, 100..300) and the dialog (120..320,
    // 120..220), so the window returned is whichever one is on top.
    under = WindowFromPoint(Point(150, 150));
    topmost = (GetWindowLong(dlg->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    dlg->SetModalResult(mrOk);
  });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(under, dlg->Handle()) << "the dialog is hidden behind the stay-on-top form";
  EXPECT_TRUE(topmost);
  // After ShowModal returns, the dialog no longer carries WS_EX_TOPMOST.
  EXPECT_FALSE(GetWindowLong(dlg->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  dlg->Free();
}

TEST_F(FormsTest, ApplicationEventsSeeAClickBeforeItIsDispatched) {
  auto* other = new TForm(nullptr);
  other->AfterConstruction();
  other->SetBorderStyle(bsNone);
  other->SetBounds(600, 100, 100, 100);
  auto* target = new TBox(other, "target", clRed);
  target->SetBounds(0, 0, 100, 100);
  target->SetParent(other);
  form->Show();
  other->Show();
  TApplicationEvents events(nullptr);
  // OnMessage sees the button-down before dispatch. Because target is windowless, m.hwnd is the
  // window of the form other, so its class name is TForm.
  events.OnMessage = [&](MSG& m, bool&) {
    if (m.message == WM_LBUTTONDOWN)
      Log(std::string("events.click ") + (m.hwnd == other->Handle() ? "other" : "?") + " " +
          GetClassNameStr(m.hwnd));
  };
  bool deactivated = false;
  events.OnDeactivate = [&](TObject*) { deactivated = true; };
  Take();
  drv.Click(600 + 10, 100 + 10);
  std::vector<std::string> got;
  for (const auto& s : Take())
    if (s.find("click") != std::string::npos || s.find("down") != std::string::npos)
      got.push_back(s);
  EXPECT_EQ(got, (std::vector<std::string>{"events.click other TForm", "target.down 10,10",
                                           "target.click"}));
  EXPECT_FALSE(deactivated);
  // Deactivating the application fires OnDeactivate and leaves no active window.
  drv.DeactivateApp();
  EXPECT_TRUE(deactivated);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  other->Free();
}

TEST_F(FormsTest, ExceptionsInHandlersReachTheApplicationAndTheLoopGoesOn) {
  auto* a = new TBox(form, "a", clRed);
  a->SetBounds(0, 0, 50, 50);
  a->SetParent(form);
  // The exception thrown from OnClick should be handed to Application->OnException, and the
  // message loop should keep running.
  a->OnClick = [](TObject*) { throw EInvalidOperation("boom"); };
  std::string seen;
  Application->OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
  form->Show();
  drv.Click(110, 110);
  EXPECT_EQ(seen, "boom");
  Application->OnException = nullptr;
  // without a handler the standard error box shows; it is dismissed with Enter
  bool boxShown = false;
  // With no handler set, the error box becomes the active window. The callback checks that its
  // title is the application title, or "Error" when that is empty, and dismisses it with Enter.
  drv.WhenWaiting([&] {
    HWND box = GetActiveWindow();
    boxShown =
        box && box != form->Handle() &&
        GetWindowTextStr(box) == (Application->Title().empty() ? "Error" : Application->Title());
    drv.Key(VK_RETURN);
  });
  drv.Advance(1000);  // not a double click
  drv.Click(110, 110);
  EXPECT_TRUE(boxShown);
  // No queued wait step is left over, so the error box's loop really ran and consumed the
  // callback.
  EXPECT_EQ(drv.Backend().PendingWaitSteps(), 0u);
}

TEST_F(FormsTest, FormShowCloseAndWindowState) {
  int shows = 0, closes = 0;
  form->OnShow = [&](TObject*) { ++shows; };
  // caHide makes a close request only hide the form, so it can be shown again and OnShow counts to
  // 2.
  form->OnClose = [&](TObject*, TCloseAction& a) {
    ++closes;
    a = caHide;
  };
  form->SetBorderStyle(bsSizeable);
  form->SetCaption("岚途工具箱");
  form->Show();
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_EQ(GetWindowTextStr(form->Handle()), "岚途工具箱");
  drv.RequestClose(form->Handle());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(form->Visible());
  form->Show();
  EXPECT_EQ(shows, 2);
  form->SetWindowState(wsMaximized);
  TRect r;
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r, TRect(-4, -4, 1284, 998)) << "the sizing border hangs off the work area";
  EXPECT_EQ(form->WindowState(), wsMaximized);
  form->SetWindowState(wsNormal);
  GetWindowRect(form->Handle(), &r);
  EXPECT_EQ(r, Bounds(100, 100, 300, 200));
  // the creation parameters name the window class after the form class unless changed
  EXPECT_EQ(GetClassNameStr(form->Handle()), "TForm");
  // removing caption and frame from the style shrinks nothing but the frame
  LONG_PTR st = GetWindowLong(form->Handle(), GWL_STYLE);
  SetWindowLong(form->Handle(), GWL_STYLE, st & 0xFF3BFFFF);
  // SWP_FRAMECHANGED makes the new style take effect. With the frame gone, the client area equals
  // the 300x200 window rectangle.
  SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
}

// CreateParams replaces the window class name, which is how a form gets a class other than its own
// class name.
class TLtForm : public TForm {
 public:
  using TForm::TForm;

 protected:
  void CreateParams(TCreateParams& P) override {
    TForm::CreateParams(P);
    P.WinClassName = "LtForm";
  }
};

TEST_F(FormsTest, ScreenCursorsAndControlCursors) {
  auto* a = new TBox(form, "a", clRed);
  a->SetBounds(0, 0, 50, 50);
  a->SetCursor(crHandPoint);
  a->SetParent(form);
  // A cursor handle is registered in slot 1 of the screen's cursor table; the check at the end
  // reads back the Hand shape from that slot.
  Screen->SetCursors(1, LoadCursor(nullptr, IDC_HAND));
  auto* b = new TBox(form, "b", clRed);
  b->SetBounds(60, 0, 50, 50);
  b->SetCursor(crSizeWE);
  b->SetParent(form);
  form->Show();
  // Screen (110,110) is over a. Screen (170,110) is over b, which spans screen x 160..210.
  drv.MoveTo(110, 110);
  EXPECT_EQ(drv.Cursor(), LtCursorShape::Hand);
  drv.MoveTo(170, 110);
  EXPECT_EQ(drv.Cursor(), LtCursorShape::SizeWE);
  // A cursor changed while the pointer rests on the control shows at once; one changed elsewhere
  // leaves the pointer alone.
  b->SetCursor(crSizeNS);
  EXPECT_EQ(drv.Cursor(), LtCursorShape::SizeNS);
  a->SetCursor(crSizeAll);
  EXPECT_EQ(drv.Cursor(), LtCursorShape::SizeNS);
  // Screen (250,250) is client (150,150), where there is no control, so the arrow shows.
  drv.MoveTo(250, 250);
  EXPECT_EQ(drv.Cursor(), LtCursorShape::Arrow);
  EXPECT_EQ(LtCursorShapeOf(Screen->Cursors(1)), static_cast<int>(LtCursorShape::Hand));
  auto* lt = new TLtForm(nullptr);
  lt->AfterConstruction();
  EXPECT_EQ(GetClassNameStr(lt->Handle()), "LtForm");
  lt->Free();
}

TEST_F(FormsTest, ParentFontAndColorFlowToChildrenUntilSetExplicitly) {
  auto* a = new TBox(form, "a", clRed);
  a->SetParent(form);
  auto* p = new TPanelX(form, "p", clNavy);
  p->SetParent(form);
  auto* inner = new TBox(form, "inner", clRed);
  inner->SetParent(p);
  // The form's font flows to a directly and to inner through p, because each control still follows
  // its parent.
  form->Font()->SetName("宋体");
  form->Font()->SetHeight(-12);
  EXPECT_EQ(a->Font()->Name(), "宋体");
  EXPECT_EQ(inner->Font()->Height(), -12) << "through the panel, which follows its parent";
  EXPECT_TRUE(a->ParentFont());
  // Setting a's own height turns ParentFont off, so the later change on the form reaches p but not
  // a.
  a->Font()->SetHeight(-20);
  EXPECT_FALSE(a->ParentFont());
  form->Font()->SetHeight(-9);
  EXPECT_EQ(a->Font()->Height(), -20);
  EXPECT_EQ(p->Font()->Height(), -9);
  // With ParentColor on, inner takes p's colour at once and follows later changes to it.
  inner->SetParentColor(true);
  EXPECT_EQ(inner->Color(), clNavy);
  p->SetColor(clTeal);
  EXPECT_EQ(inner->Color(), clTeal);
}

TEST_F(FormsTest, OwnerCentredDialogAndBringToFront) {
  form->SetBounds(100, 100, 400, 300);
  form->Show();
  auto* dlg = new TForm(form);
  dlg->AfterConstruction();
  dlg->SetBorderStyle(bsNone);
  dlg->SetBounds(0, 0, 100, 50);
  // Centring on the owner puts the dialog at ((400-100)/2, (300-50)/2) = (150,125) from the form's
  // top-left corner.
  dlg->SetPosition(poOwnerFormCenter);
  dlg->Show();
  TRect r;
  GetWindowRect(dlg->Handle(), &r);
  EXPECT_EQ(r, Bounds(100 + 150, 100 + 125, 100, 50));
  EXPECT_EQ(GetActiveWindow(), dlg->Handle());
  form->BringToFront();
  SetActiveWindow(form->Handle());
  EXPECT_EQ(Screen->ActiveForm(), form);
  // The first entry is the top of the window order, so BringToFront must have put the form there.
  EXPECT_EQ(LtTopLevelWindows().front(), form->Handle());
}

TEST_F(FormsTest, ControlsDestroyedWithTheirFormLeaveNoDanglingState) {
  auto* f2 = new TForm(nullptr);
  f2->AfterConstruction();
  f2->SetBorderStyle(bsNone);
  f2->SetBounds(500, 100, 100, 100);
  auto* box = new TBox(f2, "box", clRed);
  box->SetBounds(0, 0, 100, 100);
  box->SetParent(f2);
  bool destroyed = false;
  f2->OnDestroy = [&](TObject*) { destroyed = true; };
  f2->Show();
  drv.MoveTo(550, 150);
  // MouseControl tracks the control under the pointer, here box inside f2.
  EXPECT_EQ(Application->MouseControl(), box);
  f2->Free();
  EXPECT_TRUE(destroyed);
  // Freeing the form clears MouseControl, so the move and click that follow do not reach the freed
  // box.
  EXPECT_EQ(Application->MouseControl(), nullptr);
  drv.MoveTo(560, 160);  // over nothing now
  drv.Click();
  Take();
}

TEST_F(FormsTest, WheelGoesToTheControlUnderThePointerAndIdleRunsWhenTheQueueEmpties) {
  auto* a = new TBox(form, "a", clRed);
  a->SetBounds(0, 0, 50, 50);
  a->SetParent(form);
  auto* p = new TPanelX(form, "p", clNavy);
  p->SetBounds(100, 0, 50, 50);
  p->SetParent(form);
  std::vector<std::string> wheel;
  a->OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint, bool& handled) {
    wheel.push_back("a " + std::to_string(d));
    handled = true;
  };
  p->OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint, bool& handled) {
    wheel.push_back("p " + std::to_string(d));
    handled = true;
  };
  form->OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint, bool& handled) {
    wheel.push_back("form " + std::to_string(d));
    handled = true;
  };
  form->Show();
  // (110,110) is over a, (210,110) is over p (screen 200..250), and (300,200) is over empty form
  // area. Each wheel turn should reach only the one whose handler sets handled.
  drv.MoveTo(110, 110);
  drv.Wheel(-120);
  drv.MoveTo(210, 110);
  drv.Wheel(120);
  drv.MoveTo(300, 200);
  drv.Wheel(-240);
  EXPECT_EQ(wheel, (std::vector<std::string>{"a -120", "p 120", "form -240"}));
  int idles = 0;
  // OnIdle fires when the queue runs empty, and the move that follows leaves the queue empty at
  // least once.
  Application->OnIdle = [&](TObject*, bool&) { ++idles; };
  drv.MoveTo(120, 120);
  EXPECT_GE(idles, 1);
  Application->OnIdle = nullptr;
}

}  // namespace
