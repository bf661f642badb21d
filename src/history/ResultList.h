// Result list files: "LastRech.Txt" and the saved lists "*.Txf" of the find folder.
//
// Format: UTF-8 text, CR LF after every line. Line 1 is "Path;File;Size;Created;Modified"; each further
// line is one row of the result table in table order: the folder, the name, the size in kilobytes (shortest
// form with up to 15 significant digits, "." as decimal separator), the two days in the short date
// pattern. Nothing is quoted.
#pragma once

#include "MemData.h"
#include "ResultTable.h"

#include <QString>

inline const QString LastResultFileName = QStringLiteral("LastRech.Txt");
inline const QString SavedListExtension = QStringLiteral(".Txf");

// Writes the whole table (header first) through a temporary file and a rename; the current row and
// the views stay as they were. A row whose folder or name holds a line break cannot be written without
// breaking the file: it is left out (RowsLeftOut) and the other rows are written.
TTextSaveResult SaveResultList(TResultTable& table, const QString& fileName);

struct TResultListReadResult
{
    bool Opened = false;       // the file exists and could be read
    bool IsResultList = false; // its header names at least `Path` and `File`
    qint64 RowsRead = 0;
    qint64 LinesSkipped = 0; // lines that could not be read at all (no folder or name, garbage)
    qint64 ValuesLeftEmpty = 0; // sizes or days that could not be converted (another date pattern),
                                // left empty for the check to read again from the disk
    qint64 LinesMended = 0;  // lines with ";" in a folder or name, rebuilt
};

// Appends the rows of the file to the table (which the caller has emptied). The header selects the
// columns (ignoring case; unknown ones are skipped). A line with more values than the header has names
// is rebuilt: `Path` is the shortest run of leading values ending with "/", the last three values are
// `Size`, `Created` and `Modified`, and what lies between, joined again with ";", is `File`. A row stands
// on its folder and name: a size or a day that cannot be converted (a list written under another date
// pattern) is left empty and the row kept. A line without a folder and a name is skipped and the reading
// goes on. A file that is not a result list reads
// as no rows. Never throws.
TResultListReadResult ReadResultList(TResultTable& table, const QString& fileName);

// The file of a list saved under `name` (already cleaned) in `findDir` (ending with "/"):
// name + ".Txf", or, when that exists, name + " ( n ) .Txf" for the first n = 1, 2, ... that does not.
// Existing names are compared without regard to case.
QString SavedListFileName(const QString& findDir, const QString& name);

// The file of that name in the folder, found without regard to case: the existing spelling when there
// is one, else folder + name.
QString FindFileIgnoringCase(const QString& folder, const QString& name);
