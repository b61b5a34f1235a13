#pragma once
// Starting a catalogued program.
//
//  - With parameters, the program path is the file executed and the
//    parameter text, split into words, is the whole argument vector: the
//    program's argv[0] is the first word of the parameters. Catalogues are
//    written that way (the first word stands where a program expects its own
//    name), so it is kept.
//  - Without parameters (or with blanks only), the path itself is executed
//    with argv[0] = the path.
//  - A path without '/' is looked up in PATH; a relative path with '/' is
//    taken from the launcher's current directory. The path is trimmed of
//    surrounding blanks and never split at blanks inside it.
//  - A non-empty working directory becomes the child's current directory.
//  - A program whose file name, lower-cased, is "delphi32.exe" starts with
//    an empty environment; every other program inherits the launcher's.
//  - No shell is involved: quotes only group words, and $, `, *, ;, ~ and
//    the like reach the program literally.
//  - A start that fails (missing or non-executable program, bad working
//    directory) does nothing visible. Nothing ever waits for the program.
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Process.h"

// Splits a parameter text into words: words end at unquoted blanks (space,
// tab, CR, LF); '...' and "..." group everything up to the matching quote
// literally (so a " can be written inside '...' and a ' inside "...");
// adjacent pieces join into one word; "" or '' make an empty word; an
// unterminated quote runs to the end of the text. Nothing else is special:
// backslashes stay as they are (Windows-style paths in parameters survive),
// and nothing is expanded.
std::vector<std::string> SplitParameters(std::string_view Text);

// The exact start RunTool makes for these inputs. Program is empty when
// there is nothing to start (an empty path).
TProcessStart PlanToolStart(const std::string& FileName, const std::string& WorkDir,
                            const std::string& Paramstr);

// Starts the tool and returns its process id, or -1 when it did not start.
pid_t StartTool(const std::string& FileName, const std::string& WorkDir,
                const std::string& Paramstr);

// The main window's launch: StartTool without a result.
void RunTool(const std::string& FileName, const std::string& WorkDir, const std::string& Paramstr);
