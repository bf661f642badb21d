// Which file commands the two menus of the results list offer, from the list and the folder state.
#pragma once

#include "DirState.h"

struct TMenuInput
{
    int RowCount = 0;               // file rows of the list
    int SelectedCount = 0;          // selected file rows
    bool FocusedIsFile = false;     // the focused row is a file row (not a folder group row)
    TDirState Folder;               // state of the folder chosen in the folder tree
    bool ShowsSearchResult = false; // the list shows a search result (not a loaded list)
};

struct TMenuState
{
    bool Copy = false;     // any selection
    bool Move = false;     // any selection, and files of the folder may be moved away
    bool Rename = false;   // any selection, and files may be written in the folder
    bool Delete = false;   // as move
    bool Exec = false;     // exactly one selected row, the focused row being a file row
    bool Preview = false;  // as exec
    bool SaveList = false; // the list shows a search result
};

TMenuState ComputeMenuState(const TMenuInput& input);
