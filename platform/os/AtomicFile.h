#pragma once
// Replacing a file in one step, so that a crash, a full disk or a failing
// write never leaves a truncated or half-written file behind.
#include <functional>
#include <string>
#include <string_view>

// Writes Bytes to a temporary file in the same directory as FileName,
// flushes it to disk, gives it the old file's permissions and renames it
// over FileName (when FileName is a symbolic link, the file it points to is
// replaced and the link kept). On failure the temporary file is removed,
// the old file is left exactly as it was, and EFCreateError (the file could
// not be created or renamed) or EWriteError (writing or flushing failed) is
// raised with a message naming the file and the cause.
void SaveFileAtomically(const std::string& FileName, std::string_view Bytes);

// The steps of a save, for tests that need a step to fail the way a full
// disk or a read-only directory would make it fail.
enum TSaveStep { ssCreate, ssWrite, ssSync, ssRename };
// The hook returns an errno value to make that step fail, or 0 to let it
// run. Pass nullptr to remove it. Only tests install one.
using TSaveFaultHook = std::function<int(TSaveStep Step)>;
void SetSaveFaultHook(TSaveFaultHook Hook);
