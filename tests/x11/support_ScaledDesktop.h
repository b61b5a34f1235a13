#pragma once
// A HiDPI desktop of a test's own: Xvfb at 192 dots per inch with room for a window twice the
// launcher's size, openbox, the resources xrdb loads (Xft.dpi) and xsettingsd publishing the
// window scale, whose file the test may rewrite and have reloaded while programs run.
#include <string>

#include "tests/x11/support_XSession.h"

class TScaledDesktop {
 public:
  // Starts everything with `settings` as xsettingsd's file; Why() says what failed.
  TScaledDesktop(const std::string& resources, const std::string& settings);
  ~TScaledDesktop();
  TScaledDesktop(const TScaledDesktop&) = delete;
  TScaledDesktop& operator=(const TScaledDesktop&) = delete;

  const std::string& Why() const { return FWhy; }
  const std::string& DisplayName() const { return FName; }
  _XDisplay* Probe() const { return FProbe; }
  // Rewrites the settings file and has the daemon read it again.
  bool Publish(const std::string& settings);

 private:
  bool Start(const std::string& resources, const std::string& settings);
  std::string FWhy, FName, FDir, FSettingsFile;
  TChildProcess FServer, FWm, FSettings;
  _XDisplay* FProbe = nullptr;
};
