// The main menu's "导入应用程序": installed applications added to the catalogue file at once.
#include "app/FormMain.h"
#include "app/ImportApps.h"
#include "catalogue/LtXmlDoc.h"
#include "catalogue/ToolsConfig.h"
#include "frame/LtMsgDlgs.h"
#include "platform/os/FileIcons.h"

void TForm1::ImportAppsClick(TObject*) {
  // A fresh read of the file, so that everything else in it stays as it is on disk (the
  // settings dialog may have saved since start-up).
  TLtXmlDocument doc;
  try {
    doc.LoadFromFile(FConfigFile);
  } catch (const std::exception& e) {
    SkinMessageBox(e.what(), "错误", mtError, {mbOK});
    return;
  }
  if (ImportApplications(this, doc.Root(), 0, LtCurrentAppPlaces(), LtFileIcons()) < 0) return;
  try {
    SaveConfig(doc, FConfigFile);
  } catch (const std::exception& e) {
    SkinMessageBox(e.what(), "消息", mtWarning, {mbOK});
    return;
  }
  BuildCatalogue(&doc);
}
