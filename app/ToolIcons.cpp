#include "app/ToolIcons.h"

#include "catalogue/ToolsConfig.h"
#include "platform/os/FileIcons.h"

void LendToolIcons(const TLtXmlElement* Root, TFileIcons& Icons, const TLtAppPlaces& Places) {
  std::map<std::string, std::string> Names =
      LtProgramIconNames(LtReadInstalledApps(Places.DataDirs, Places.Locale), Places.SearchPath);
  for (int g = 0; Root && g < Root->ElementCount(); ++g) {
    const TLtXmlElement* Group = Root->Elements(g);
    for (int t = 0; t < Group->ElementCount(); ++t) {
      const TLtXmlElement* Tool = Group->Elements(t);
      std::string Icon = ToolIcon(Tool);
      // A tool's own icon wins over the application's; a name that could be a path never counts.
      if (LtIsThemeIconName(Icon)) Names.insert_or_assign(ToolPath(Tool), std::move(Icon));
    }
  }
  Icons.SetIconNames(std::move(Names));
}
