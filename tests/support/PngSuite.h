#pragma once
// The PngSuite conformance images, kept in the shared folder beside the repository
// (../shared/pngsuite). When they are missing, each test that asks for them fails with one
// message saying where they were looked for, rather than with whatever reading a missing file
// happens to throw.

#include <cstdint>
#include <string>
#include <vector>

// The folder, whether or not it is there.
std::string PngSuiteDir();
// The path of one image (reported as a failure when the folder is missing).
std::string PngSuiteFile(const std::string& Name);
// The bytes of one image; nothing (and a failure) when it cannot be read.
std::vector<uint8_t> PngSuiteBytes(const std::string& Name);
// The names of the .png images, sorted: the valid ones, or the corrupt ones (named x...).
std::vector<std::string> PngSuiteNames(bool Corrupt);
