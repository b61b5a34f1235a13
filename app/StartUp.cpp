#include "app/StartUp.h"

#include <stdexcept>

#include "app/FormMain.h"
#include "catalogue/LtXmlDoc.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "skin/LtSkinManager.h"

TColorScheme SkinBaseScheme(TLtSkinManagers& Skin) {
  TColorScheme scheme;
  Skin.GetCurrentHSV(scheme.Hue, scheme.Saturation, scheme.Brightness);
  return scheme;
}

std::unique_ptr<TLtXmlDocument> LoadStartCatalogue(const std::string& File, TLtSkinManagers& Skin) {
  return LoadOrCreateConfig(File, SkinBaseScheme(Skin));
}

TForm1* CreateMainWindow(const std::string& File, std::unique_ptr<TLtXmlDocument> Document) {
  Application->Initialize();
  Application->SetTitle("岚途工具箱");
  // The application window stands for the program on the taskbar; as a tool window without the
  // app-window bit it keeps the launcher off the taskbar. Set before the main form exists,
  // because the form shows itself while it is created and the desktop reads the taskbar hint
  // when it is mapped.
  SetWindowLong(Application->Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(0xFFFBFFFFu));
  auto* form = new TForm1(Application, File, std::move(Document));
  Application->SetMainForm(form);
  form->AfterConstruction();
  form->Show();
  return form;
}

TForm1* StartLauncher(const std::string& File, std::string& Error) {
  std::unique_ptr<TLtXmlDocument> document;
  try {
    document = LoadStartCatalogue(File, SkinManagers);
  } catch (const std::exception& e) {
    Error = e.what();
    return nullptr;
  }
  return CreateMainWindow(File, std::move(document));
}
