#pragma once
// The pages of the page containers (outlook bar, notebook list) move
// between containers the same way.

// Page leaves From (if any) and joins To (if any); a page that joins no
// container also leaves the screen.
template <class TPage, class TContainer>
void LtMovePage(TPage* Page, TContainer* From, TContainer* To, void (TContainer::*Remove)(TPage*),
                void (TContainer::*Insert)(TPage*)) {
  if (To == From) return;
  if (From != nullptr) {
    (From->*Remove)(Page);
    if (To == nullptr) {
      Page->SetVisible(false);
      Page->SetParent(nullptr);
    }
  }
  if (To != nullptr) (To->*Insert)(Page);
}
