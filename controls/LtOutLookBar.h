#pragma once
// The outlook-style bar: a column of page titles with exactly one page open
// between them. The titles of the pages up to the open one sit at the top,
// the titles of the pages after it at the bottom; clicking a title opens its
// page with a short sound.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "skin/LtSkinManager.h"

class TLtOutLookBar;
class TLtOutLookPage;

// Lets the bar's owner draw over a title after the skin has painted it.
using TDrawPageTitleEvent = std::function<void(TLtOutLookPage* Sender, TCanvas* TitleCanvas,
                                               TRect TitleRect, bool IsMouseIn, bool IsMouseDown)>;

// The clickable strip the bar creates for each page. Its Tag holds its
// page's index.
class TLtOutLookPageTitle : public TGraphicControl {
 public:
  TLtOutLookPageTitle(TComponent* AOwner, TLtOutLookPage* Page);
  std::string ClassName() const override { return "TLtOutLookPageTitle"; }

  TLtOutLookPage* Page() const { return FPage; }
  bool IsMouseIn() const { return FMouseIn; }
  bool IsMouseDown() const { return FMouseDown; }

  void Click() override;
  // While it handles a message: a click may remove its page, and the title
  // must outlive the handling.
  bool Busy() const { return FDispatching > 0; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Dispatch(TMessage& Message) override;

 private:
  friend class TLtOutLookBar;
  void PaintSkin(TLtControlSkinManager* Part, bool Open);

  TLtOutLookPage* FPage;
  int FDispatching = 0;
  bool FMouseIn = false;
  bool FMouseDown = false;
};

// One page: a container for the page's content, shown while it is open.
class TLtOutLookPage : public TCustomControl {
 public:
  explicit TLtOutLookPage(TComponent* AOwner);
  ~TLtOutLookPage() override;
  std::string ClassName() const override { return "TLtOutLookPage"; }

  TLtOutLookBar* OutLookBar() const { return FOutLookBar; }
  // Moves the page out of its bar (if any) into Bar (if any).
  void SetOutLookBar(TLtOutLookBar* Bar);
  // Its index in its bar, -1 without a bar.
  int PageIndex() const;
  TLtOutLookPageTitle* Title() const { return FTitle; }

  // After every click on the page's title.
  TNotifyEvent OnTitleClick;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;

 private:
  friend class TLtOutLookBar;
  friend class TLtOutLookPageTitle;
  void TitleClicked();

  TLtOutLookBar* FOutLookBar = nullptr;
  TLtOutLookPageTitle* FTitle = nullptr;
  bool FPaintingTitle = false;
};

class TLtOutLookBar : public TCustomControl {
 public:
  explicit TLtOutLookBar(TComponent* AOwner);
  ~TLtOutLookBar() override;
  std::string ClassName() const override { return "TLtOutLookBar"; }

  TLtControlSkinManager* SkinManager() const { return FSkinManager; }

  int PageCount() const { return static_cast<int>(FPages.size()); }
  // The page at Index; nullptr outside 0..PageCount - 1.
  TLtOutLookPage* Pages(int Index) const;
  TLtOutLookPage* ActivePage() const { return FActivePage; }
  // Opens the page; nullptr, the open page or a page of another bar is ignored.
  void SetActivePage(TLtOutLookPage* Page);
  // Opens page Index; an index outside 0..PageCount - 1 is ignored.
  void SetActivePageIndex(int Index);
  int ActivePageIndex() const;

  // Hold the arranging of the titles, and all alignment, while many pages
  // come or go; the outermost EndUpdate arranges once. Pages still open and
  // close at once, and OnChanged still fires for each change.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  bool FrameVisible() const { return FFrameVisible; }
  void SetFrameVisible(bool Value);
  int PageTitleHeight() const { return FPageTitleHeight; }
  void SetPageTitleHeight(int Value);

  // After every change of the open page.
  TNotifyEvent OnChanged;
  // The lower-case d is the name the form files use.
  TDrawPageTitleEvent OndrawPageTitle;

  void AdjustClientRect(TRect& Rect) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Resize() override;

 private:
  friend class TLtOutLookPage;
  void InsertPage(TLtOutLookPage* Page);
  void RemovePage(TLtOutLookPage* Page);
  // Puts the titles of pages 0..open above the open page and the rest below.
  void ArrangeTitles();
  void WMSkinChange(TMessage& Message);
  // Frees the title of a page that left; one still handling the click
  // that removed its page is hidden now and freed once that is over.
  void ReleaseTitle(TLtOutLookPageTitle* Title);
  void FreeReleasedTitles();

  std::vector<TLtOutLookPage*> FPages;
  std::vector<TLtOutLookPageTitle*> FReleasedTitles;
  TLtOutLookPage* FActivePage = nullptr;
  TLtControlSkinManager* FSkinManager = nullptr;
  bool FFrameVisible = false;
  int FPageTitleHeight = 22;
  int FUpdateCount = 0;
  bool FArrangePending = false;
};
