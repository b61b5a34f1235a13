// The program entry: parses the command line and runs the launcher.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DemoSheet.h"
#include "platform/gfx/Graphics.h"
#include "skin/LtPngImage.h"

namespace {

// Saves a bitmap in the format its extension names (PNG when that format is
// registered, BMP otherwise).
void SaveBitmap(TBitmap& bitmap, const std::string& path) {
  std::string ext = ExtractFileExt(path);
  if (!ext.empty() && TPicture::IsRegisteredExtension(ext.substr(1))) {
    std::unique_ptr<TGraphic> g = TPicture::CreateGraphicForExtension(ext.substr(1));
    g->Assign(&bitmap);
    g->SaveToFile(path);
    return;
  }
  bitmap.SaveToFile(path);
}

int RunDemoSheet(const std::string& path) {
  TBitmap sheet;
  DrawDemoSheet(sheet);
  SaveBitmap(sheet, path);
  std::printf("%s\n", path.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<TCommandLine> cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!cl) {
    std::fprintf(stderr, "lantu: %s\n%s", error.c_str(), CommandLineUsage());
    return 2;
  }
  if (cl->ShowHelp) {
    std::fputs(CommandLineUsage(), stdout);
    return 0;
  }
  if (cl->ShowVersion) {
    std::puts("lantu 0.1.0");
    return 0;
  }
  // A static library drops registrations nobody refers to: register the
  // picture formats explicitly, first, as the skin expects.
  LtRegisterPngFormat();
  try {
    if (!cl->DemoSheetFile.empty()) return RunDemoSheet(cl->DemoSheetFile);
    if (!cl->ScreenshotFile.empty()) return RunDemoSheet(cl->ScreenshotFile);
    std::fprintf(stderr, "lantu: no window backend yet; writing the demonstration sheet\n");
    return RunDemoSheet("lantu-demo.png");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lantu: %s\n", e.what());
    return 1;
  }
}
