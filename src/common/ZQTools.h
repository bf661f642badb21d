// The shared services: folder layout, settings, folder state, names, text, shell and processes.
#pragma once

#include "AppFolders.h"
#include "DirState.h"
#include "IniFile.h"
#include "NameTools.h"
#include "ShellTools.h"
#include "TextFile.h"
#include "TextTools.h"
