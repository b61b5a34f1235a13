#pragma once
// The window the tray tests hang their icon on: a borderless 200 x 150 form at 100,100 that is
// the application's main form, on a freshly initialised application.
#include "platform/ui/Forms.h"

inline TForm* NewTrayTestMainForm() {
  Application->Initialize();
  auto* form = new TForm(nullptr);
  form->AfterConstruction();
  form->SetBorderStyle(bsNone);
  form->SetBounds(100, 100, 200, 150);
  Application->SetMainForm(form);
  return form;
}
