// Running a search from the main window, the parts that need no window: the criteria of the panel turned
// into the request of the search component, and each found string turned into a row of the result table.
#pragma once

#include "DateText.h"
#include "ResultTable.h"

#include <QDate>
#include <QString>
#include <QStringView>

class TFileGrep;
class TResultTable;
struct TFoundFacts;

// What the criteria panel hands to a search when it starts.
struct TSearchCriteria
{
    QString MaskText;     // the text of the mask field, as typed
    QString Folder;       // the folder selected in the folder tree, full path
    bool Recurse = false; // subfolders included
    bool CreaChecked = false;
    int CreaMode = 0; // 0 none, 1 before, 2 after
    QDate CreaDay;    // the chosen day (midnight)
    bool ModifChecked = false;
    int ModifMode = 0;
    QDate ModifDay;
    bool SizeChecked = false;
    qint64 SizeNumber = 0; // the whole number of the size field, taken as kilobytes
    int SizeBound = 0;     // 0 "Poids maximum", 1 "Poids minimum"
    bool ContentChecked = false;
    QString ContentText;
    bool SearchDocuments = false; // the content of documents is their text
    bool IgnoreAccents = false;   // content and names compared with case and accents ignored
};

// Keys of section "FIND" of the settings file that keep the two content options (yes/no, off by default).
extern const QString KeySearchDocuments; // "DOCUMENTS"
extern const QString KeyIgnoreAccents;   // "SANSACCENTS"

// The mask text a search uses: "*.*" for a blank text; a "*" put in front of a text that begins with a
// dot (so ".jpg" searches every .jpg file). Each mask of the list (cut at ";") holding no "*", no "?" and
// no "." is a word: it becomes "*" + the word without its surrounding blanks + "*", so "crêpes" finds
// "Recette crêpes.txt". Other masks are used as typed.
QString SearchMasks(const QString& maskText);

// The folder as the request and the folder text show it: with its trailing "/".
QString SearchFolderText(const QString& folder);

// Sets up the window's search component once (fixed settings of the window's searches): run on the calling
// thread, content case ignored, no internal list, short dates, the fields folder, name, size, creation and
// modification dates, ";" as delimiter.
void SetupWindowGrep(TFileGrep& grep);

// Fills the request of the search component from the criteria (masks, folder, recursion, sizes, date
// bounds, content and its two options). Dates and content are cleared first; empty files and folders are never found (MinSize
// is at least 1).
void BuildSearchRequest(const TSearchCriteria& criteria, TFileGrep& grep);

// One found string of the window's search: "folder/;name;size;created;modified;".
struct TFoundFields
{
    QStringView Path; // with its trailing "/"
    QStringView File;
    qint64 SizeBytes = 0; // 0 when the size field is not a whole number
    QStringView Created;
    QStringView Modified;
};

// Cuts a found string into its five fields. Names and folders may hold ";": the size and the two dates
// are taken from the end, and the folder ends at the last "/" (a name never holds one). False when the
// string does not have the five fields.
bool SplitFoundString(QStringView found, TFoundFields& fields, QChar delimiter = u';');

// Appends the found file to the table (size in kilobytes, dates read in the short date pattern; a date
// that cannot be read is left empty). Returns the new row, -1 when the string is not a found string.
int AppendFoundString(TResultTable& table, QStringView found);

// Whether the component writes its found strings as the window's search does (the fields, the delimiter
// and the short dates SetupWindowGrep gives it).
bool WritesWindowFoundStrings(const TFileGrep& grep);

// Appends the found file from the facts of its entry: the row AppendFoundString makes of the found string
// the window's search writes for it, without writing or reading any text. Returns the new row.
int AppendFoundFacts(TResultTable& table, const TFoundFacts& facts, TFoundDays& days);
