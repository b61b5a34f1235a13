/*
 * Starts a HiDPI test desktop of its own: a private Xvfb at 192 dpi, the given X resources loaded
 * with xrdb, then xsettingsd and openbox, each child waited on until it owns its selection. Start
 * leaves a reason in FWhy for a missing tool, a failed xrdb or a manager that never appeared; the
 * constructor fills a generic one for any other failure. Publish rewrites the settings file
 * afterwards and signals the daemon to reload it.
 */
#include "tests/x11/support_ScaledDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Installed once the probe connects, so that errors on that connection are dropped instead of
// ending the test process the way Xlib's default handler does.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

bool HasOwner(Display* dpy, const char* selection) {
  return XGetSelectionOwner(dpy, XInternAtom(dpy, selection, False)) != None;
}

}  // namespace

TScaledDesktop::TScaledDesktop(const std::string& resources, const std::string& settings) {
  if (!Start(resources, settings) && FWhy.empty()) FWhy = "the desktop did not start";
}

// Children stop before the probe closes and the server stops; the file goes before rmdir, which
// removes only an empty directory.
TScaledDesktop::~TScaledDesktop() {
  FSettings.Stop();
  FWm.Stop();
  if (FProbe) XCloseDisplay(FProbe);
  FServer.Stop();
  if (!FSettingsFile.empty()) std::remove(FSettingsFile.c_str());
  if (!FDir.empty()) rmdir(FDir.c_str());
}

bool TScaledDesktop::Start(const std::string& resources, const std::string& settings) {
  for (const char* tool : {"Xvfb", "openbox", "xrdb", "xsettingsd"})
    if (!ToolInstalled(tool)) {
      FWhy = std::string(tool) + " is not installed";
      return false;
    }
  int fds[2];
  if (pipe(fds) != 0) return false;
  // The server picks a free display number and writes it to the pipe once it accepts clients.
  FServer = TChildProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                           "2000x1400x24", "-dpi", "192", "-nolisten", "tcp", "-noreset"});
  // With this copy closed, the read below ends once Xvfb exits without writing, rather than
  // blocking forever.
  close(fds[1]);
  std::string number;
  char buf[16];
  ssize_t n = 0;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) {
    number.append(buf, static_cast<size_t>(n));
    if (number.find('\n') != std::string::npos) break;
  }
  close(fds[0]);
  // No newline means the server ended before it wrote a whole display number.
  if (number.find('\n') == std::string::npos) return false;
  FName = ":" + number.substr(0, number.find('\n'));
  // Set for this process so the children started below inherit it and reach this server.
  setenv("DISPLAY", FName.c_str(), 1);
  FProbe = XOpenDisplay(FName.c_str());
  if (!FProbe) return false;
  XSetErrorHandler(IgnoreXErrors);

  if (RunTool({"xrdb", "-display", FName, "-load", "-"}, nullptr, 20000, &resources) != 0) {
    FWhy = "xrdb failed";
    return false;
  }
  char dir[] = "/tmp/lt-scaled-desktop-XXXXXX";
  if (!mkdtemp(dir)) return false;
  FDir = dir;
  FSettingsFile = FDir + "/xsettingsd.conf";
  std::ofstream(FSettingsFile) << settings;
  FSettings = TChildProcess({"xsettingsd", "-c", FSettingsFile});
  FWm = TChildProcess({"openbox", "--sm-disable"});
  // xsettingsd claims this per-screen selection (screen 0 gives "_XSETTINGS_S0") and openbox
  // claims WM_S0, so ownership of both shows each is running.
  const std::string xsettings = "_XSETTINGS_S" + std::to_string(DefaultScreen(FProbe));
  if (!WaitUntil(
          [&] { return HasOwner(FProbe, xsettings.c_str()) && HasOwner(FProbe, "WM_S0"); })) {
    FWhy = "xsettingsd or openbox did not start";
    return false;
  }
  return true;
}

// True only means the signal was delivered; the daemon may not have reread the file yet.
bool TScaledDesktop::Publish(const std::string& settings) {
  std::ofstream(FSettingsFile, std::ios::trunc) << settings;
  return kill(FSettings.Pid(), SIGHUP) == 0;
}
