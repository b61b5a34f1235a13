#pragma once
// The display scale as X desktops publish it, and its changes.
//
// GNOME, KDE and their settings daemons publish the window scale through XSETTINGS
// (Gdk/WindowScalingFactor, an integer, and Xft/DPI, the font resolution in 1/1024 dots per
// inch); older setups and plain window managers put "Xft.dpi" into the root window's
// RESOURCE_MANAGER property (what xrdb loads). 96 dots per inch is scale 1.
#include <functional>
#include <optional>
#include <string_view>

#include "platform/backend/x11/X11Display.h"

// What the sources say, in the order they count: the XSETTINGS scaling factor, then the XSETTINGS
// font resolution, then the resources' Xft.dpi. 0 when none says anything usable.
struct TX11ScaleSources {
  std::optional<int> WindowScalingFactor;  // Gdk/WindowScalingFactor
  std::optional<int> XftDpi1024;           // Xft/DPI
  std::optional<double> ResourceDpi;       // Xft.dpi of RESOURCE_MANAGER
};
double X11ScaleFrom(const TX11ScaleSources& Sources);

// The value of "Xft.dpi" in resource-manager text ("Xft.dpi:\t192\n..."); nothing when it is
// missing or not a positive number.
std::optional<double> ParseXftDpi(std::string_view Resources);

// Reads the sources and watches them: the settings manager's property, a new settings manager,
// and the root window's resources. OnChange runs from event dispatch when the scale they give
// changes.
class TX11ScaleWatch : public TX11EventTarget {
 public:
  TX11ScaleWatch(TX11Display& Display, std::function<void()> OnChange);
  ~TX11ScaleWatch() override;
  TX11ScaleWatch(const TX11ScaleWatch&) = delete;
  TX11ScaleWatch& operator=(const TX11ScaleWatch&) = delete;

  double Scale() const { return FScale; }
  void HandleXEvent(_XEvent& Event) override;

 private:
  void WatchManager();
  double Read();
  void Refresh();

  TX11Display& FDisplay;
  std::function<void()> FOnChange;
  XId FManager = 0;
  XId FSelection = 0, FSettingsAtom = 0, FResourcesAtom = 0, FManagerAtom = 0;
  double FScale = 0;
};
