#include "controls/LtOutLookBar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/LtWindowLessControl.h"
#include "platform/backend/headless/TestDriver.h"
#include "platform/os/Resources.h"
#include "platform/os/Sound.h"
#include "tests/support/Shot.h"

namespace {

class OutLookBarTest : public testing::Test {
 protected:
  void SetUp() override {
    LtSetSoundSink(
        [this](const uint8_t* Data, size_t Size) { Sounds.emplace_back(Data, Data + Size); });
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 300, 420);
    Form->Show();
    Bar = new TLtOutLookBar(Form);
    Bar->SetParent(Form);
    Bar->SetBounds(6, 20, 233, 300);
    Bar->SetFrameVisible(true);
    Bar->OnChanged = [this](TObject*) { ++Changed; };
    Driver.Pump();
  }
  void TearDown() override {
    delete Form;
    LtSetSoundSink(nullptr);
  }

  TLtOutLookPage* AddPage(const std::string& Caption, TLtOutLookBar* To = nullptr) {
    auto* page = new TLtOutLookPage(Form);
    page->SetOutLookBar(To ? To : Bar);
    page->SetCaption(Caption);
    page->OnTitleClick = [this](TObject* Sender) {
      TitleClicks.push_back(static_cast<TLtOutLookPage*>(Sender));
    };
    return page;
  }
  void AddThree() {
    for (const char* c : {"常用工具", "Office", "Games"}) Pages.push_back(AddPage(c));
    Driver.Pump();
  }
  // Top edges of the titles, in page order.
  std::vector<int> TitleTops() {
    std::vector<int> tops;
    for (int i = 0; i < Bar->PageCount(); ++i) tops.push_back(Bar->Pages(i)->Title()->Top());
    return tops;
  }
  void ClickTitle(int Index) {
    TLtOutLookPageTitle* t = Bar->Pages(Index)->Title();
    Driver.Click(t, t->Width() / 2, t->Height() / 2);
  }
  // The bar's whole window: it has no frame outside its client area.
  TShot Shot() { return TakeShot(Driver, Bar->Handle()); }

  TLtTestDriver Driver;
  TForm* Form = nullptr;
  TLtOutLookBar* Bar = nullptr;
  std::vector<TLtOutLookPage*> Pages;
  std::vector<std::vector<uint8_t>> Sounds;
  std::vector<TLtOutLookPage*> TitleClicks;
  int Changed = 0;
};

}  // namespace

TEST_F(OutLookBarTest, Defaults) {
  auto* bar = new TLtOutLookBar(Form);
  EXPECT_EQ(bar->Color(), RGB(232, 232, 232));
  EXPECT_FALSE(bar->FrameVisible());
  EXPECT_EQ(bar->PageTitleHeight(), 22);
  EXPECT_EQ(bar->ActivePage(), nullptr);
  EXPECT_EQ(bar->PageCount(), 0);
  EXPECT_TRUE(bar->DoubleBuffered());
  EXPECT_TRUE(bar->ControlStyle().Contains(csOpaque));
  EXPECT_FALSE(bar->ControlStyle().Contains(csAcceptsControls));
  EXPECT_TRUE(SkinManagers.FindPart("OutLookbar")->HasControl(bar));
  delete bar;
  EXPECT_FALSE(SkinManagers.FindPart("OutLookbar")->HasControl(bar));
}

TEST_F(OutLookBarTest, PagesAddedByCodeOpenInTurnWithoutSound) {
  AddThree();
  EXPECT_EQ(Changed, 3);
  EXPECT_TRUE(Sounds.empty());
  EXPECT_EQ(Bar->ActivePage(), Pages[2]);
  EXPECT_EQ(Bar->ActivePageIndex(), 2);
  // The frame keeps the children one pixel inside; all three titles above
  // the open page, which fills the rest but the bar's last row.
  EXPECT_EQ(TitleTops(), (std::vector<int>{1, 23, 45}));
  EXPECT_EQ(Pages[2]->BoundsRect(), Rect(1, 67, 232, 298));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Pages[i]->PageIndex(), i);
    EXPECT_EQ(Pages[i]->Title()->Tag(), i);
    EXPECT_EQ(Pages[i]->Visible(), i == 2) << i;
    EXPECT_EQ(Pages[i]->Title()->Width(), 231);
  }
  EXPECT_EQ(Bar->Pages(-1), nullptr);
  EXPECT_EQ(Bar->Pages(3), nullptr);
}

// Pages replaced in bulk inside BeginUpdate/EndUpdate end laid out exactly as
// pages added one by one; the titles are arranged only at the outermost
// EndUpdate, and an EndUpdate without its BeginUpdate changes nothing.
TEST_F(OutLookBarTest, BulkChangesArrangeTheTitlesOnceAtTheEnd) {
  AddThree();
  const std::vector<int> oneByOne = TitleTops();
  const TRect openOneByOne = Pages[2]->BoundsRect();

  Bar->BeginUpdate();
  Bar->BeginUpdate();
  while (Bar->PageCount() > 0) delete Bar->Pages(Bar->PageCount() - 1);
  Pages.clear();
  for (const char* c : {"常用工具", "Office"}) Pages.push_back(AddPage(c));
  Bar->EndUpdate();
  EXPECT_EQ(Bar->UpdateCount(), 1);
  EXPECT_GT(Pages[1]->Title()->Top(), Bar->Height()) << "not arranged while an update is held";
  Pages.push_back(AddPage("Games"));
  Bar->EndUpdate();
  Bar->EndUpdate();  // one too many
  EXPECT_EQ(Bar->UpdateCount(), 0);

  EXPECT_EQ(Bar->ActivePage(), Pages[2]);
  // Three opened, one on removal (page 0 opens when the open page 2 goes), three added.
  EXPECT_EQ(Changed, 3 + 1 + 3);
  EXPECT_EQ(TitleTops(), oneByOne);
  EXPECT_EQ(Pages[2]->BoundsRect(), openOneByOne);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Pages[i]->Title()->Tag(), i);
    EXPECT_EQ(Pages[i]->Visible(), i == 2) << i;
    EXPECT_EQ(Pages[i]->Title()->Width(), 231);
  }
}

TEST_F(OutLookBarTest, ClickingATitleOpensItsPageWithTheSound) {
  AddThree();
  Changed = 0;
  ClickTitle(0);
  EXPECT_EQ(Bar->ActivePage(), Pages[0]);
  EXPECT_EQ(TitleTops(), (std::vector<int>{1, 276 - 22, 276}))
      << "titles 1 and 2 go to the bottom, in order";
  EXPECT_EQ(Pages[0]->BoundsRect(), Rect(1, 23, 232, 276 - 22));
  EXPECT_TRUE(Pages[0]->Visible());
  EXPECT_FALSE(Pages[2]->Visible());
  EXPECT_EQ(Changed, 1);
  ASSERT_EQ(Sounds.size(), 1u);
  const uint8_t* wav = nullptr;
  size_t size = 0;
  ASSERT_TRUE(LtFindResource("floader", RT_WAVE, &wav, &size));
  EXPECT_EQ(Sounds[0], std::vector<uint8_t>(wav, wav + size))
      << "the page-switch sound, as embedded";
  EXPECT_EQ(TitleClicks, (std::vector<TLtOutLookPage*>{Pages[0]}));

  // The open page's title again: no sound, no change, but the click event.
  ClickTitle(0);
  EXPECT_EQ(Sounds.size(), 1u);
  EXPECT_EQ(Changed, 1);
  EXPECT_EQ(TitleClicks, (std::vector<TLtOutLookPage*>{Pages[0], Pages[0]}));

  ClickTitle(1);
  EXPECT_EQ(Bar->ActivePage(), Pages[1]);
  EXPECT_EQ(TitleTops(), (std::vector<int>{1, 23, 276}));
  EXPECT_EQ(Sounds.size(), 2u);

  // A press on a title released elsewhere is no click.
  TLtOutLookPageTitle* t = Pages[2]->Title();
  Driver.MoveTo(t, 20, 10);
  Driver.Press();
  Driver.MoveTo(Pages[1], 20, 40);
  Driver.Release();
  EXPECT_EQ(Bar->ActivePage(), Pages[1]);
  EXPECT_EQ(Sounds.size(), 2u);
}

TEST_F(OutLookBarTest, OpeningByIndexIgnoresIndicesOutOfRange) {
  AddThree();
  Changed = 0;
  for (int bad : {-1, 3, 1000}) {
    Bar->SetActivePageIndex(bad);
    EXPECT_EQ(Bar->ActivePage(), Pages[2]) << bad;
  }
  Bar->SetActivePage(nullptr);
  Bar->SetActivePage(Pages[2]);
  EXPECT_EQ(Changed, 0);
  Bar->SetActivePageIndex(1);
  EXPECT_EQ(Bar->ActivePage(), Pages[1]);
  EXPECT_EQ(Changed, 1);
  EXPECT_TRUE(Sounds.empty()) << "opening by code is silent";

  // A page of another bar cannot be opened here.
  auto* other = new TLtOutLookBar(Form);
  other->SetParent(Form);
  TLtOutLookPage* stranger = AddPage("elsewhere", other);
  Bar->SetActivePage(stranger);
  EXPECT_EQ(Bar->ActivePage(), Pages[1]);
  EXPECT_EQ(other->ActivePage(), stranger);
}

TEST_F(OutLookBarTest, RemovingPages) {
  AddThree();
  Bar->SetActivePageIndex(1);
  delete Pages[1];  // the open one: page 0 opens
  EXPECT_EQ(Bar->PageCount(), 2);
  EXPECT_EQ(Bar->ActivePage(), Pages[0]);
  EXPECT_EQ(Pages[2]->PageIndex(), 1);
  EXPECT_EQ(Pages[2]->Title()->Tag(), 1) << "titles are renumbered";
  EXPECT_EQ(TitleTops(), (std::vector<int>{1, 276}));

  // Moving a page to another bar takes its title along.
  auto* other = new TLtOutLookBar(Form);
  other->SetParent(Form);
  Pages[2]->SetOutLookBar(other);
  EXPECT_EQ(Bar->PageCount(), 1);
  EXPECT_EQ(other->PageCount(), 1);
  EXPECT_EQ(other->ActivePage(), Pages[2]);
  EXPECT_EQ(Pages[2]->Parent(), other);
  EXPECT_EQ(Pages[2]->Title()->Parent(), other);
  EXPECT_EQ(Pages[2]->PageIndex(), 0);

  // Detached: no bar, no index, no title, not shown.
  Pages[0]->SetOutLookBar(nullptr);
  EXPECT_EQ(Bar->PageCount(), 0);
  EXPECT_EQ(Bar->ActivePage(), nullptr);
  EXPECT_EQ(Pages[0]->PageIndex(), -1);
  EXPECT_EQ(Pages[0]->Title(), nullptr);
  EXPECT_FALSE(Pages[0]->Visible());
  Driver.Pump();

  // Destroying a bar frees its pages; the form no longer owns them then.
  int before = Form->ComponentCount();
  delete other;
  EXPECT_EQ(Form->ComponentCount(), before - 2);
}

TEST_F(OutLookBarTest, TitlesPaintTheirStateFromTheSkin) {
  AddThree();
  Bar->SetActivePageIndex(0);
  TLtControlSkinManager* part = Bar->SkinManager();
  ASSERT_NE(part, nullptr);
  // Title pixels of the stretched middle column, on a row of the image
  // that is opaque everywhere and away from the caption.
  const int row = 5;
  auto middle = [&](int Page) {
    TLtOutLookPageTitle* t = Pages[Page]->Title();
    return Shot().At(t->Left() + 8, t->Top() + row);
  };
  struct {
    const char* What;
    int Page;
    bool Hover, Press;
    int Column, Band;
  } const cases[] = {
      {"closed, at rest", 1, false, false, 3, 0}, {"closed, hovered", 1, true, false, 42, 0},
      {"closed, pressed", 1, true, true, 22, 0},  {"open, at rest", 0, false, false, 3, 22},
      {"open, hovered", 0, true, false, 42, 22},  {"open, pressed", 0, true, true, 22, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TLtOutLookPageTitle* t = Pages[c.Page]->Title();
    if (c.Hover)
      Driver.MoveTo(t, 60, 11);
    else
      Driver.MoveTo(Form, 290, 400);
    if (c.Press) Driver.Press();
    EXPECT_EQ(t->IsMouseIn(), c.Hover);
    EXPECT_EQ(t->IsMouseDown(), c.Press);
    EXPECT_EQ(middle(c.Page), part->GetPixel(c.Column, c.Band + row) & 0xFFFFFF);
    if (c.Press) {
      Driver.MoveTo(Form, 290, 400);
      Driver.Release();
    }
  }
  // The three state columns differ, so the table above tells them apart.
  EXPECT_NE(part->GetPixel(3, row), part->GetPixel(42, row));
  EXPECT_NE(part->GetPixel(3, row), part->GetPixel(22, row));
  EXPECT_NE(part->GetPixel(3, row), part->GetPixel(3, 22 + row));
}

TEST_F(OutLookBarTest, TheOwnerDrawsOverTitles) {
  AddThree();
  std::vector<std::pair<TLtOutLookPage*, TRect>> calls;
  Bar->OndrawPageTitle = [&](TLtOutLookPage* Page, TCanvas* Canvas, TRect R, bool, bool) {
    calls.push_back({Page, R});
    Canvas->FillSolidRect(Rect(R.Left, 0, R.Left + 3, 3), clLime);
  };
  Bar->Invalidate();
  const TShot s = Shot();
  ASSERT_EQ(calls.size(), 3u);
  for (auto& c : calls) EXPECT_EQ(c.second, Rect(4, 0, 227, 22));
  TLtOutLookPageTitle* t = Pages[1]->Title();
  EXPECT_EQ(s.At(t->Left() + 4, t->Top() + 1), RGB(0, 255, 0));
}

TEST_F(OutLookBarTest, RecolouringRepaintsTitlesAndFrame) {
  AddThree();
  TLtOutLookPageTitle* t = Pages[0]->Title();
  const TColor before = Shot().At(t->Left() + 8, t->Top() + 5);
  const TColor frameBefore = Shot().At(0, 100);
  SkinManagers.ApplyHSV(0, 180, 241);
  const TShot red = Shot();
  EXPECT_NE(red.At(t->Left() + 8, t->Top() + 5), before);
  EXPECT_EQ(red.At(t->Left() + 8, t->Top() + 5), Bar->SkinManager()->GetPixel(3, 5) & 0xFFFFFF);
  EXPECT_EQ(red.At(0, 100), SkinManagers.GetFrameColor() & 0xFFFFFF);
  EXPECT_NE(red.At(0, 100), frameBefore);
  SkinManagers.ApplyHSV(192, 180, 241);
}

TEST_F(OutLookBarTest, TitleHeightAndCaptions) {
  AddThree();
  Bar->SetPageTitleHeight(30);
  EXPECT_EQ(TitleTops(), (std::vector<int>{1, 31, 61}));
  EXPECT_EQ(Pages[2]->Title()->Height(), 30);
  EXPECT_EQ(Pages[2]->Top(), 91);
  // A caption change repaints the title with the new text.
  const TShot a = Shot();
  Pages[1]->SetCaption("A much longer caption");
  const TShot b = Shot();
  int differ = 0;
  TLtOutLookPageTitle* t = Pages[1]->Title();
  for (int x = t->Left(); x < t->Left() + t->Width(); ++x)
    if (a.At(x, t->Top() + 15) != b.At(x, t->Top() + 15)) ++differ;
  EXPECT_GT(differ, 10);
}

// Three pages with a few entries each, as the main window shows its groups.
TEST_F(OutLookBarTest, PictureOfThreePages) {
  AddThree();
  Bar->SetActivePageIndex(1);
  int y = 6;
  for (const char* item : {"LibreOffice Writer", "LibreOffice Calc", "文本编辑器", "PDF 阅读器"}) {
    auto* label = new TLtLabel(Form);
    label->SetParent(Pages[1]);
    label->SetBounds(10, y, 200, 18);
    label->SetCaption(item);
    y += 22;
  }
  Driver.MoveTo(Pages[2]->Title(), 80, 11);  // hovered
  Driver.Pump();
  const char* update = std::getenv("LT_UPDATE_DOCS");
  if (update && std::string(update) == "1") {
    const std::string path = std::string(LT_SOURCE_DIR) + "/docs/outlookbar.png";
    EXPECT_EQ(Driver.SaveWindow(Bar->Handle(), path), path);
  }
  EXPECT_TRUE(Pages[2]->Title()->IsMouseIn());
}

// A handler may remove the very page whose title was clicked (a group
// deleted from its title, say): the click ends without touching the title.
TEST_F(OutLookBarTest, APageRemovedByItsOwnTitleClick) {
  AddThree();
  Pages[1]->OnTitleClick = [&](TObject* Sender) { delete static_cast<TLtOutLookPage*>(Sender); };
  ClickTitle(1);
  EXPECT_EQ(Bar->PageCount(), 2);
  EXPECT_EQ(Bar->ActivePage(), Pages[0]) << "the open page went: the first opens";
  EXPECT_EQ(TitleTops(), (std::vector<int>{1, 276}));
  Driver.MoveTo(Form, 290, 400);
  Driver.Pump();
  // Only the two remaining titles are left among the bar's children.
  int titles = 0;
  for (int i = 0; i < Bar->ControlCount(); ++i)
    if (dynamic_cast<TLtOutLookPageTitle*>(Bar->Controls(i))) ++titles;
  EXPECT_EQ(titles, 2);
}
