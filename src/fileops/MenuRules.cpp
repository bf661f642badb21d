/*
 * Works out which file commands are enabled from the list's row and selection counts and the
 * chosen folder's rights.
 */
#include "MenuRules.h"

TMenuState ComputeMenuState(const TMenuInput& input)
{
    TMenuState s;
    s.Copy = input.RowCount > 0 && input.SelectedCount > 0;
    s.Move = s.Copy && input.Folder.Modifiable;
    s.Rename = s.Copy && input.Folder.Writable;
    s.Delete = s.Copy && input.Folder.Modifiable;
    // Two selected rows, or a focused folder group row, turn off Exec and therefore Preview.
    s.Exec = input.RowCount > 0 && input.SelectedCount == 1 && input.FocusedIsFile;
    s.Preview = s.Exec;
    s.SaveList = input.ShowsSearchResult;
    return s;
}
