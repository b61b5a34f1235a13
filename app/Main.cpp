// The program entry: parses the command line, picks the window backend and
// runs the launcher.
#include <malloc.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/FormMain.h"
#include "app/StartUp.h"
#include "catalogue/ToolsConfig.h"
#include "frame/LtMsgDlgs.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/x11/X11Backend.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Scale.h"
#include "platform/os/FdWatch.h"
#include "platform/os/FileIcons.h"
#include "platform/os/SingleInstance.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowSystem.h"
#include "skin/LtPngImage.h"
#include "skin/LtSkinManager.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "lantu: %s\n", message.c_str());
  return 1;
}

// The main window as the user would see it on the desktop, cut out of a
// headless rendering of the whole screen.
int SaveMainWindow(const std::string& path) {
  LtProcessAllMessages();
  TCustomForm* form = Application->MainForm();
  TBitmap shot(form->Width(), form->Height(), pf24bit);
  const TBitmap* px = LtWindowPixels(form->Handle());
  if (px && px->Scale() != 1.0) {
    // At a display scale the window holds more pixels than its logical size: all of them, as
    // the screen shows them.
    shot.SetSize(px->DeviceWidth(), px->DeviceHeight());
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x)
        std::memcpy(shot.ScanLine(y) + x * 3, px->ScanLine(y) + x * 4, 3);
  } else {
    TBitmap desktop;
    LtRenderDesktop(desktop);
    BitBlt(shot.Canvas()->Handle(), 0, 0, form->Width(), form->Height(), desktop.Canvas()->Handle(),
           form->Left(), form->Top(), SRCCOPY);
  }
  std::string written = LtSaveImage(shot, path);
  if (written.empty()) return Fail("cannot write " + path);
  std::printf("%s\n", written.c_str());
  return 0;
}

int RunHeadless(const std::string& screenshot, const std::string& catalogue) {
  // The virtual screen is as large in logical pixels at any scale the user asks for.
  const double scale = LtChooseDisplayScale(std::getenv("LANTU_SCALE"), 0);
  THeadlessBackend backend(LtScaleEdge(1280, scale), LtScaleEdge(1024, scale),
                           LtScaleEdge(30, scale));
  LtSetBackend(&backend);
  LtFileIcons().SetThemeName(LtUserIconThemeName(""));
  std::string error;
  if (!StartLauncher(catalogue, error)) return Fail(error);
  int rc = SaveMainWindow(screenshot);
  delete Application->MainForm();
  return rc;
}

// A later start for the same catalogue asked for the launcher: out of the tray or the taskbar,
// in front, with the keyboard.
void ShowRunningLauncher() {
  LtShowFromTray(Application->MainForm());
}

void ToggleQuickLaunch() {
  if (auto* form = dynamic_cast<TForm1*>(Application->MainForm())) form->ToggleQuickLaunch();
}

int RunOnX11(const std::string& catalogue, bool toggle) {
  // The program stays resident for the whole session. Pixel buffers of a few hundred KB come and
  // go with every paint; with glibc's sliding threshold they move into the heap after the first
  // one is freed, and the heap then keeps about a megabyte it never gives back. Fixed thresholds
  // keep them in mappings of their own that are returned when freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  const char* display = std::getenv("DISPLAY");
  TSingleInstance instance;
  std::string why;
  TSingleInstance::TRole role = instance.Claim(
      SingleInstanceName(getuid(), display ? display : "", CatalogueIdentity(catalogue)), 1000, why,
      toggle ? TSingleInstance::TRequest::Toggle : TSingleInstance::TRequest::Show);
  if (role == TSingleInstance::TRole::Handed) return 0;
  if (!why.empty()) std::fprintf(stderr, "lantu: %s\n", why.c_str());

  std::string error;
  std::unique_ptr<TX11Backend> backend = TX11Backend::Create(nullptr, error);
  if (!backend) return Fail(error);
  LtSetBackend(backend.get());
  LtFileIcons().SetThemeName(LtUserIconThemeName(backend->DesktopSetting("Net/IconThemeName")));
  if (!StartLauncher(catalogue, error)) {
    // A catalogue that cannot be read is left untouched: say which file and where.
    std::fprintf(stderr, "lantu: %s\n", error.c_str());
    SkinMessageBox(error, "错误", mtError, {mbOK});
    return 1;
  }
  if (instance.ListenFd() >= 0)
    LtFdWatches().Watch(instance.ListenFd(),
                        [&instance] { instance.Serve(ShowRunningLauncher, ToggleQuickLaunch); });
  // A shortcut bound to `lantu --toggle` also starts the launcher when none runs yet.
  if (toggle) ToggleQuickLaunch();
  Application->Run();
  if (instance.ListenFd() >= 0) LtFdWatches().Unwatch(instance.ListenFd());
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
  std::optional<TCommandLine> cl =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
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
    const std::string catalogue = LocateConfigFile(CurrentConfigPlaces(cl->ConfigFile));
    if (UseHeadless(*cl)) {
      // Without a display there is nothing to show: render to a picture.
      return RunHeadless(cl->ScreenshotFile.empty() ? "lantu-screenshot.png" : cl->ScreenshotFile,
                         catalogue);
    }
    return RunOnX11(catalogue, cl->Toggle);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
