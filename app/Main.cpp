// The program entry: parses the command line, picks the window backend and
// runs the launcher.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DemoSheet.h"
#include "app/PreviewForm.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/x11/X11Backend.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "skin/LtPngImage.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "lantu: %s\n", message.c_str());
  return 1;
}

int RunDemoSheet(const std::string& path) {
  TBitmap sheet;
  DrawDemoSheet(sheet);
  std::string written = LtSaveImage(sheet, path);
  if (written.empty()) return Fail("cannot write " + path);
  std::printf("%s\n", written.c_str());
  return 0;
}

// The main window as the user would see it on the desktop, cut out of a
// headless rendering of the whole screen.
int SaveMainWindow(const std::string& path) {
  LtProcessAllMessages();
  TCustomForm* form = Application->MainForm();
  TBitmap desktop;
  LtRenderDesktop(desktop);
  TBitmap shot(form->Width(), form->Height(), pf24bit);
  BitBlt(shot.Canvas()->Handle(), 0, 0, form->Width(), form->Height(), desktop.Canvas()->Handle(),
         form->Left(), form->Top(), SRCCOPY);
  std::string written = LtSaveImage(shot, path);
  if (written.empty()) return Fail("cannot write " + path);
  std::printf("%s\n", written.c_str());
  return 0;
}

void CreateMainWindow() {
  Application->Initialize();
  Application->SetTitle("岚途工具箱");
  Application->CreateForm<TPreviewForm>();
  // The application window stands for the program on the taskbar; as a tool
  // window without the app-window bit it keeps the launcher off the taskbar.
  SetWindowLong(Application->Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(0xFFFBFFFFu));
  // The launcher lives in the topmost band.
  TCustomForm* form = Application->MainForm();
  SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  form->Show();
}

int RunHeadless(const std::string& screenshot) {
  THeadlessBackend backend;
  LtSetBackend(&backend);
  CreateMainWindow();
  int rc = SaveMainWindow(screenshot);
  delete Application->MainForm();
  return rc;
}

int RunOnX11() {
  std::string error;
  std::unique_ptr<TX11Backend> backend = TX11Backend::Create(nullptr, error);
  if (!backend) return Fail(error);
  LtSetBackend(backend.get());
  CreateMainWindow();
  Application->Run();
  delete Application->MainForm();
  return 0;
}

bool UseHeadless(const TCommandLine& cl) {
  if (!cl.ScreenshotFile.empty()) return true;
  switch (cl.Backend) {
    case TCommandLine::TBackend::Headless:
      return true;
    case TCommandLine::TBackend::X11:
      return false;
    case TCommandLine::TBackend::Automatic:
      break;
  }
  const char* display = std::getenv("DISPLAY");
  return display == nullptr || *display == '\0';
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
    if (UseHeadless(*cl)) {
      // Without a display there is nothing to show: render to a picture.
      return RunHeadless(cl->ScreenshotFile.empty() ? "lantu-screenshot.png" : cl->ScreenshotFile);
    }
    return RunOnX11();
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
