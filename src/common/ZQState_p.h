// State shared between the units of the shared services (not part of the public interface).
#pragma once

#include <QString>

// Empties the non-writable folder cache (run by BuildAppFolders).
void ResetDirStateCache();
// The folder of the running executable, ending with "/" (AppDir once the layout is built).
QString ExecutableDir();
// The executable's full name.
QString ExecutableFile();
