#pragma once
// Which display scale the program runs at, and switching to another while it runs.

// The user's choice first (Override: the LANTU_SCALE environment variable, a number such as
// "1.5" or "2"), then the scale the desktop publishes (Desktop, 0 for none), then 1; rounded to a
// quarter step between 1 and 4. An override that is not a number is passed over.
double LtChooseDisplayScale(const char* Override, double Desktop);

// Chooses the scale from the environment and the backend; when it differs from the one in use,
// every top-level window takes its new device size and is drawn again at the new scale.
void LtUpdateDisplayScale();
