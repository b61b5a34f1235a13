// Lets a folder without compiled units still form a library.
