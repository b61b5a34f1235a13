/*
 * Works out the desktop's scale factor for the UI and follows its changes. X11ScaleFrom takes the
 * first usable source in order: the XSETTINGS Gdk/WindowScalingFactor, then Xft/DPI (in 1024ths of
 * a dpi) over 96, then the Xft.dpi line of the RESOURCE_MANAGER string, returning 0 when none
 * applies. TX11ScaleWatch reads these at construction and watches the root for resource changes
 * and for a new settings manager. It also watches that manager's window for new settings and for
 * its destruction, rereads on each, and calls OnChange only when the result differs.
 */
#include "platform/backend/x11/X11Scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/backend/x11/XSettings.h"

double X11ScaleFrom(const TX11ScaleSources& Sources) {
  if (Sources.WindowScalingFactor && *Sources.WindowScalingFactor > 0)
    return *Sources.WindowScalingFactor;
  // Xft/DPI is in 1024ths of a dpi, so 147456 (144 dpi) gives 147456 / 1024 / 96 = 1.5.
  if (Sources.XftDpi1024 && *Sources.XftDpi1024 > 0) return *Sources.XftDpi1024 / 1024.0 / 96.0;
  // A resource dpi of 120 gives 1.25.
  if (Sources.ResourceDpi && *Sources.ResourceDpi > 0) return *Sources.ResourceDpi / 96.0;
  return 0;
}

std::optional<double> ParseXftDpi(std::string_view Resources) {
  constexpr std::string_view kName = "Xft.dpi";
  size_t pos = 0;
  while (pos < Resources.size()) {
    size_t end = Resources.find('\n', pos);
    if (end == std::string_view::npos) end = Resources.size();
    std::string_view line = Resources.substr(pos, end - pos);
    pos = end + 1;
    // Only a line that starts exactly with "Xft.dpi" counts; spaces or tabs may sit before the
    // colon.
    if (line.substr(0, kName.size()) != kName) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() != ':') continue;
    line.remove_prefix(1);
    // strtod needs a terminated string and the view has none, so the value is copied out first.
    std::string value(line);
    char* stop = nullptr;
    const double dpi = std::strtod(value.c_str(), &stop);
    // The first Xft.dpi line decides: if it holds no number, no later line is tried.
    if (stop == value.c_str()) return std::nullopt;
    while (*stop && std::isspace(static_cast<unsigned char>(*stop))) ++stop;
    // Trailing whitespace is allowed, so "Xft.dpi : 96 " gives 96; any other trailing text, or a
    // value that is zero, negative or NaN, gives nothing.
    if (*stop || !(dpi > 0)) return std::nullopt;
    return dpi;
  }
  return std::nullopt;
}

TX11ScaleWatch::TX11ScaleWatch(TX11Display& Display, std::function<void()> OnChange)
    : FDisplay(Display), FOnChange(std::move(OnChange)) {
  // The settings manager owns the selection named after the screen, e.g. _XSETTINGS_S0 on screen
  // 0.
  const std::string selection = "_XSETTINGS_S" + std::to_string(FDisplay.ScreenNumber());
  FSelection = FDisplay.InternAtom(selection.c_str());
  FSettingsAtom = FDisplay.InternAtom("_XSETTINGS_SETTINGS");
  FResourcesAtom = XA_RESOURCE_MANAGER;
  FManagerAtom = FDisplay.InternAtom("MANAGER");
  FDisplay.AddRootWatcher(this);
  WatchManager();
  FScale = Read();
}

TX11ScaleWatch::~TX11ScaleWatch() {
  FDisplay.RemoveRootWatcher(this);
  if (FManager) FDisplay.RemoveTarget(FManager);
}

void TX11ScaleWatch::WatchManager() {
  Display* dpy = FDisplay.Dpy();
  const Window owner = XGetSelectionOwner(dpy, FSelection);
  // The same owner is already watched, so it is not registered a second time.
  if (owner == FManager) return;
  if (FManager) FDisplay.RemoveTarget(FManager);
  FManager = 0;
  if (owner == None) return;
  // The owner can vanish between the lookup and the select; the trap turns that error into a
  // return with no manager watched.
  TX11ErrorTrap trap(dpy);
  XSelectInput(dpy, owner, PropertyChangeMask | StructureNotifyMask);
  if (trap.Check()) return;  // it went away already
  FManager = owner;
  FDisplay.AddTarget(FManager, this);
}

double TX11ScaleWatch::Read() {
  Display* dpy = FDisplay.Dpy();
  TX11ScaleSources sources;
  std::map<std::string, std::string> strings;
  std::map<std::string, int32_t> integers;
  if (ReadXSettings(dpy, FDisplay.ScreenNumber(), strings, integers)) {
    if (auto it = integers.find("Gdk/WindowScalingFactor"); it != integers.end())
      sources.WindowScalingFactor = it->second;
    if (auto it = integers.find("Xft/DPI"); it != integers.end()) sources.XftDpi1024 = it->second;
  }
  // Read from the server each time: Xlib's copy is the one the connection started with.
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 4 MiB of resource text is read.
  if (XGetWindowProperty(dpy, FDisplay.Root(), FResourcesAtom, 0, 1 << 20, False, XA_STRING,
                         &actual, &format, &items, &after, &data) == Success &&
      data && format == 8)
    sources.ResourceDpi = ParseXftDpi(std::string_view(reinterpret_cast<const char*>(data), items));
  if (data) XFree(data);
  return X11ScaleFrom(sources);
}

void TX11ScaleWatch::Refresh() {
  const double scale = Read();
  // An exact comparison is enough because the same source values always produce the same result.
  if (scale == FScale) return;
  FScale = scale;
  if (FOnChange) FOnChange();
}

void TX11ScaleWatch::HandleXEvent(_XEvent& Event) {
  XEvent& e = Event;
  // On the root, only RESOURCE_MANAGER changes and MANAGER announcements whose l[1] names our
  // selection matter.
  if (e.xany.window == FDisplay.Root()) {
    if (e.type == PropertyNotify && e.xproperty.atom == FResourcesAtom) {
      Refresh();
    } else if (e.type == ClientMessage && e.xclient.message_type == FManagerAtom &&
               static_cast<XId>(e.xclient.data.l[1]) == FSelection) {
      WatchManager();  // a settings manager started
      Refresh();
    }
    return;
  }
  if (e.xany.window != FManager) return;
  if (e.type == PropertyNotify && e.xproperty.atom == FSettingsAtom) {
    Refresh();
  } else if (e.type == DestroyNotify) {
    // The dead window's target is removed before the owner is looked up again, so WatchManager
    // starts with no manager.
    FDisplay.RemoveTarget(FManager);
    FManager = 0;
    WatchManager();  // another may own the selection already
    Refresh();
  }
}
