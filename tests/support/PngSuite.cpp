/*
 * Finds the PngSuite images under LT_SHARED_DIR and reads them. A missing folder or an unreadable
 * file becomes a non-fatal gtest failure and an empty result, instead of an exception.
 */
#include "tests/support/PngSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/base/Classes.h"

namespace fs = std::filesystem;

namespace {

// Fails the running test once per call when the folder is missing.
bool Present() {
  std::error_code ec;
  if (fs::is_directory(PngSuiteDir(), ec)) return true;
  ADD_FAILURE() << "the PngSuite images are missing: expected in " << PngSuiteDir()
                << " (the shared folder beside the repository)";
  return false;
}

}  // namespace

std::string PngSuiteDir() {
  return LT_SHARED_DIR "/pngsuite";
}

std::string PngSuiteFile(const std::string& Name) {
  // Present() is called for its failure report; the path is returned either way.
  Present();
  return PngSuiteDir() + "/" + Name;
}

std::vector<uint8_t> PngSuiteBytes(const std::string& Name) {
  if (!Present()) return {};
  try {
    return ReadFileBytes(PngSuiteDir() + "/" + Name);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
    return {};
  }
}

std::vector<std::string> PngSuiteNames(bool Corrupt) {
  std::vector<std::string> names;
  if (!Present()) return names;
  std::error_code ec;
  // A directory iteration error ends the loop quietly, and the names gathered so far are returned.
  for (fs::directory_iterator it(PngSuiteDir(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (it->path().extension() != ".png") continue;
    // Names starting with 'x' are the corrupt set; comparing with Corrupt selects either that set
    // or the rest.
    if ((n[0] == 'x') == Corrupt) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}
